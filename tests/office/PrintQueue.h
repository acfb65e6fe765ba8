#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QTimer>

namespace officetest {

// The jobs of the default print queue (done or not) after the job id after, in their order.
struct PrintJob {
    int id;
    QString name;
};
QList<PrintJob> printJobs(int after = 0);

// The names of the default queue's jobs that come after the last one there now, each taken as
// soon as it shows, also while a run goes on (every 250 ms while the caller's events are
// handled): the queue forgets the names of finished jobs after a while.
class PrintJobNames {
public:
    PrintJobNames();
    // By job id, in their order; looked at once more first.
    const QMap<int, QString>& names();
    int after() const { return m_after; }

private:
    void look();

    int m_after = 0;
    QMap<int, QString> m_names;
    QTimer m_timer;
};

// Where cups-pdf puts what it prints, from its "Out" setting.
QString cupsPdfFolder();
// The system's default printer, empty when there is none.
QString defaultPrinter();

} // namespace officetest
