#include <QTest>
class tst_command_line : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_command_line)
#include "tst_command_line.moc"
