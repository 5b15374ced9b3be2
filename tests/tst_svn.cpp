#include <QTest>
class tst_svn : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_svn)
#include "tst_svn.moc"
