#pragma once

#include <QList>
#include <QString>

namespace officetest {

// The jobs of the default print queue (done or not) after the job id after, in their order.
struct PrintJob {
    int id;
    QString name;
};
QList<PrintJob> printJobs(int after = 0);

// Where cups-pdf puts what it prints, from its "Out" setting.
QString cupsPdfFolder();
// The system's default printer, empty when there is none.
QString defaultPrinter();

} // namespace officetest
