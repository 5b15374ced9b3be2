#include <QTest>
class tst_gather : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_gather)
#include "tst_gather.moc"
