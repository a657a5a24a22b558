#include "DbTestSupport.h"
class T : public QObject { Q_OBJECT };
DB_TEST_MAIN(T)
#include "tst_fbdataset.moc"
