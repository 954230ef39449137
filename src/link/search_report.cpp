/*
 * Turns a search report into the ordered lines shown to the operator. These are the skipped
 * interfaces, one line per target, the notes, failures of setup and sending, and the reply counts
 * with each ignored reply. Then come the devices that gave no MAC, and the found count, with the
 * usual causes when it is zero.
 */
#include "link/search_report.h"
#include <QCoreApplication>

QStringList ExplainSearch(const SearchReport& report, const SearchOptions& options,
                          int devicesFound, const QList<QHostAddress>& withoutMac)
{
    QStringList out;
    for (const QString& s : report.skipped)
        out << QCoreApplication::translate("SearchReport", "Пропущено інтерфейс %1").arg(s);
    for (const SearchTarget& t : report.targets) {
        // The three-string arg fills %1 to %3; the next fills %4 with the device port, and the
        // last fills %5 with the binding suffix or nothing.
        out << QCoreApplication::translate("SearchReport", "Запити через %1 з %2 на %3:%4%5")
                   .arg(t.interfaceName, t.source.toString(), t.target.toString())
                   .arg(options.devicePort)
                   .arg(t.bindToInterface ? QCoreApplication::translate(
                                                "SearchReport", " (з прив'язкою до інтерфейсу)")
                                          : QString());
    }
    out << report.notes;
    // An empty target list gets its own line after the notes, so the operator sees why no request
    // line appeared.
    if (report.targets.isEmpty())
        out << QCoreApplication::translate(
            "SearchReport",
            "Немає інтерфейсу для пошуку: жоден не працює з широкомовними запитами");
    if (!report.bindError.isEmpty())
        out << QCoreApplication::translate("SearchReport", "Відповіді не можна отримати: %1")
                   .arg(report.bindError);
    out << QCoreApplication::translate(
               "SearchReport",
               "Надіслано запитів: %1 (дві команди з'єднання на кожну адресу, потім "
               "читання конфігурації для кожного отриманого MAC)")
               .arg(report.requestsSent);
    for (const QString& f : report.sendFailures)
        out << QCoreApplication::translate("SearchReport", "Не надіслано: %1").arg(f);
    // Accepted is what is left of the received count: 5 received with 1 ignored and 1 duplicate
    // gives 3 accepted.
    const int ignored = int(report.ignored.size());
    out << QCoreApplication::translate(
               "SearchReport",
               "Отримано відповідей: %1; прийнято: %2; повторних: %3; відкинуто: %4")
               .arg(report.repliesReceived)
               .arg(report.repliesReceived - ignored - report.duplicates)
               .arg(report.duplicates)
               .arg(ignored);
    for (const IgnoredReply& r : report.ignored)
        out << QCoreApplication::translate("SearchReport", "Відкинуто від %1 (%2 байт): %3")
                   .arg(r.from.toString())
                   .arg(r.size)
                   .arg(r.reason);
    for (const QHostAddress& a : withoutMac)
        out << QCoreApplication::translate(
                   "SearchReport", "%1 відповів на першу команду з'єднання, але не надіслав MAC")
                   .arg(a.toString());
    out << QCoreApplication::translate("SearchReport", "Знайдено пристроїв: %1").arg(devicesFound);
    // The hints are added only when nothing was found; the reply port fills both %1 placeholders.
    if (devicesFound == 0) {
        out << QCoreApplication::translate(
                   "SearchReport",
                   "Звичайні причини: брандмауер не пропускає UDP-порт %1 (відповіді) "
                   "або %2 (запити); UDP-порт %1 зайнятий іншою програмою; кабель "
                   "або комутатор; перемикач режиму пристрою не в положенні "
                   "конфігурування")
                   .arg(options.replyPort)
                   .arg(options.devicePort);
    }
    return out;
}
