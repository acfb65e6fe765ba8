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

// The names of the default queue's jobs that come after the last one there now. The queue
// forgets the name of a job within a second of finishing it (until the server restarts), too
// soon for a look between a run's events to be sure of it: the queue is held (stopped, still
// taking jobs) while this lives, so the jobs wait with their names. Each name is also taken as
// soon as it shows (every 250 ms while the caller's events are handled), for a queue that
// cannot be held.
class PrintJobNames {
public:
    PrintJobNames();
    ~PrintJobNames();
    PrintJobNames(const PrintJobNames&) = delete;
    PrintJobNames& operator=(const PrintJobNames&) = delete;
    // By job id, in their order; looked at once more first.
    const QMap<int, QString>& names();
    int after() const { return m_after; }

private:
    void look();

    QString m_printer;
    bool m_held = false;
    int m_after = 0;
    QMap<int, QString> m_names;
    QTimer m_timer;
};

// Where cups-pdf puts what it prints, from its "Out" setting.
QString cupsPdfFolder();
// The system's default printer, empty when there is none.
QString defaultPrinter();

} // namespace officetest
