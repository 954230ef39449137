// The text that tells the operator what a device search tried and found: every part of the
// report has its line, the replies are split into taken, repeated and ignored, and the usual
// causes (with the reply port and the device port each in its place) come only when nothing
// was found.

#include "link/search_report.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace
{

QHostAddress ip(const char* text)
{
    return QHostAddress(QString::fromLatin1(text));
}

TEST(ExplainSearch, EveryPartOfTheReportHasItsLine)
{
    // These ports differ from each other, so every expected line shows which one it prints:
    // request lines name 50001, while the bind error and the firewall cause name 60002.
    SearchOptions ports;
    ports.devicePort = 50001;
    ports.replyPort = 60002;

    SearchReport nothingToSearch;
    nothingToSearch.skipped = QStringList{"wlan0: не працює"};

    SearchReport twoFound;
    // The last field marks a target bound to its interface, and only that target's request line
    // gets the bound suffix.
    twoFound.targets = {
        {"eth0", ip("192.168.1.5"), ip("255.255.255.0"), ip("192.168.1.255"), false},
        {"eth0", ip("192.168.1.5"), ip("255.255.255.0"), ip("255.255.255.255"), true}};
    twoFound.notes = QStringList{"eth0: 255.255.255.255 без прив'язки до інтерфейсу"};
    twoFound.sendFailures = QStringList{"eth0, адреса 192.168.1.5: зайнято"};
    // Seven replies with two repeats and one ignored leave 7 - 2 - 1 = 4 accepted, which is the
    // count the reply line reports.
    twoFound.requestsSent = 5;
    twoFound.repliesReceived = 7;
    twoFound.duplicates = 2;
    twoFound.ignored = {{ip("192.168.1.20"), 3, "неправильна довжина"}};

    SearchReport portTaken;
    portTaken.targets = {{"lo", ip("127.0.0.1"), ip("255.0.0.0"), ip("127.255.255.255"), false}};
    portTaken.bindError = "UDP-порт 60002: зайнятий";

    const QString sent = QStringLiteral("(дві команди з'єднання на кожну адресу, потім читання "
                                        "конфігурації для кожного отриманого MAC)");
    const QString causes = QStringLiteral(
        "Звичайні причини: брандмауер не пропускає UDP-порт 60002 (відповіді) або 50001 "
        "(запити); UDP-порт 60002 зайнятий іншою програмою; кабель або комутатор; перемикач "
        "режиму пристрою не в положенні конфігурування");

    const struct {
        const char* name;
        // This holds a reference to the reports above, so the cases must not outlive them.
        const SearchReport& report;
        int devicesFound;
        QList<QHostAddress> withoutMac;
        QStringList lines;
    } cases[] = {
        {"NothingToSearch",
         nothingToSearch,
         0,
         {},
         {"Пропущено інтерфейс wlan0: не працює",
          "Немає інтерфейсу для пошуку: жоден не працює з широкомовними запитами",
          "Надіслано запитів: 0 " + sent,
          "Отримано відповідей: 0; прийнято: 0; повторних: 0; відкинуто: 0",
          "Знайдено пристроїв: 0", causes}},
        {"TwoFound",
         twoFound,
         2,
         {ip("192.168.1.9")},
         {"Запити через eth0 з 192.168.1.5 на 192.168.1.255:50001",
          "Запити через eth0 з 192.168.1.5 на 255.255.255.255:50001 (з прив'язкою до інтерфейсу)",
          "eth0: 255.255.255.255 без прив'язки до інтерфейсу", "Надіслано запитів: 5 " + sent,
          "Не надіслано: eth0, адреса 192.168.1.5: зайнято",
          "Отримано відповідей: 7; прийнято: 4; повторних: 2; відкинуто: 1",
          "Відкинуто від 192.168.1.20 (3 байт): неправильна довжина",
          "192.168.1.9 відповів на першу команду з'єднання, але не надіслав MAC",
          "Знайдено пристроїв: 2"}},
        {"ReplyPortTaken",
         portTaken,
         0,
         {},
         {"Запити через lo з 127.0.0.1 на 127.255.255.255:50001",
          "Відповіді не можна отримати: UDP-порт 60002: зайнятий", "Надіслано запитів: 0 " + sent,
          "Отримано відповідей: 0; прийнято: 0; повторних: 0; відкинуто: 0",
          "Знайдено пристроїв: 0", causes}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The causes paragraph closes the list only when devicesFound is 0. With 2 found, the list
        // ends at the count. Each address in withoutMac gets its own line just before the count.
        EXPECT_EQ(ExplainSearch(c.report, ports, c.devicesFound, c.withoutMac), c.lines);
    }
}

} // namespace
