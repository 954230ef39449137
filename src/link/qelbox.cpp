/*
 * Handles the link context's setup and teardown and what the operator reads about it.
 * InitLinkContext sets the exchange defaults, and ReleaseLink closes the port and sockets unless
 * an exchange is running. ResultText turns the last result code into translated text and, after a
 * UDP time-out, adds a summary of the datagrams that were dropped. TellIfStopped, ReadBackFailure
 * and the status helpers build on ResultText and the context's fields.
 */
#include "link/qelbox.h"

#include "config/language.h"
#include "config/operator.h"
#include "config/write_check.h"

#include <QSerialPort>
#include <QUdpSocket>

#include <QCoreApplication>

#include <utility>

LinkContext::LinkContext() = default;
LinkContext::~LinkContext() = default;

bool ReleaseLink(LinkContext& ctx)
{
    if (ctx.exchangeRunning)
        return false;
    // The loop goes through pointers to the context's own unique_ptr members, so reset clears the
    // members themselves and not copies.
    for (auto* socket : {&ctx.sendSocket, &ctx.receiveSocket}) {
        if (*socket) {
            (*socket)->close();
            socket->reset();
        }
    }
    if (ctx.port) {
        ctx.port->close();
        ctx.port.reset();
    }
    ctx.configBlock.fill(0);
    ctx.deviceRecord = DeviceConfig{};
    ctx.deviceMac.fill(0);
    ctx.deviceVersion = 0;
    return true;
}

// Leaves exchangeRunning, stopNote, the dropped-datagram record and the Ethernet picture of the
// device untouched, so it does not stand in for ReleaseLink.
void InitLinkContext(LinkContext& ctx)
{
    ctx.port.reset();
    ctx.sendSocket.reset();
    ctx.receiveSocket.reset();
    ctx.baudRate = 9600;
    ctx.attemptCount = 2;
    ctx.replyLength = 0;
    ctx.interByteTimeout = 10;
    ctx.replyTimeout = 2000;
    ctx.statusPanel = nullptr;
    ctx.resultCode = LinkResult::Ok;
}

namespace
{

// The operator's words for each result code, in the order of the codes; translated when shown.
constexpr const char* kResultTexts[kLinkResultCount] = {
    QT_TRANSLATE_NOOP("LinkResult", "Команда виконана"),
    QT_TRANSLATE_NOOP("LinkResult", "Збій під час операції запису"),
    QT_TRANSLATE_NOOP("LinkResult", "Збій під час операції читання"),
    QT_TRANSLATE_NOOP("LinkResult", "Пристрій не відповідає"),
    QT_TRANSLATE_NOOP("LinkResult", "Відповідь отримана не повністю (перевищено час між байтами)"),
    QT_TRANSLATE_NOOP("LinkResult", "Обмін припинено на вимогу оператора"),
    QT_TRANSLATE_NOOP("LinkResult", "Неправильна довжина відповіді від пристрою"),
    QT_TRANSLATE_NOOP("LinkResult", "Ethernet. Не виконано команду sendto (надсилання запиту)"),
    QT_TRANSLATE_NOOP("LinkResult", "Ethernet. Не виконано команду recvfrom (отримання відповіді)"),
    QT_TRANSLATE_NOOP("LinkResult", "Ethernet. Перевищено час отримання відповіді на запит"),
    QT_TRANSLATE_NOOP("LinkResult", "Ethernet. Неправильна довжина відповіді на запит"),
};

// "датаграму", "датаграми" or "датаграм", as the number before it asks. The Ukrainian forms
// follow the sources' own rule; a translation brings its own plural forms.
QString datagramsWord(int n)
{
    // Other languages go through Qt's plural-aware translate with n, so the translation's own
    // plural forms apply.
    if (!InterfaceIsUkrainian())
        return QCoreApplication::translate("LinkResult", "датаграм", nullptr, n);
    // Worked cases: 21 gives last 1 and lastTwo 21, so "датаграму"; 3 gives "датаграми"; 12 has
    // lastTwo 12, so "датаграм"; 111 has lastTwo 11, so "датаграм".
    const int last = n % 10;
    const int lastTwo = n % 100;
    if (last == 1 && lastTwo != 11)
        return QStringLiteral("датаграму");
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return QStringLiteral("датаграми");
    return QStringLiteral("датаграм");
}

// "відкинуто 3 датаграми: 127.0.0.9 — чужа адреса (×2); ...", from what the last UDP exchange
// dropped.
QString droppedText(const LinkContext& ctx)
{
    QStringList parts;
    int named = 0;
    // named adds up the counts of the senders listed; ctx.dropped keeps only the latest few, so
    // with droppedCount 5 and listed counts 2 and 1, named is 3 and "та інші" is appended.
    for (const DroppedDatagram& d : ctx.dropped) {
        QString part = QStringLiteral("%1 — %2").arg(d.from.toString(), d.reason);
        if (d.count > 1)
            part += QStringLiteral(" (×%1)").arg(d.count);
        parts << part;
        named += d.count;
    }
    if (named < ctx.droppedCount)
        parts << QCoreApplication::translate("LinkResult", "та інші");
    // The first arg fills %1 with the count, and the two-argument arg then fills %2 with the word
    // and %3 with the joined parts.
    return QCoreApplication::translate("LinkResult", "відкинуто %1 %2: %3")
        .arg(ctx.droppedCount)
        .arg(datagramsWord(ctx.droppedCount), parts.join(QStringLiteral("; ")));
}

} // namespace

QString ResultText(const LinkContext& ctx)
{
    const int code = int(ctx.resultCode);
    // A code outside the table gives an empty text instead of reading past kResultTexts.
    if (code < 0 || code >= kLinkResultCount)
        return QString();
    const QString text = QCoreApplication::translate("LinkResult", kResultTexts[code]);
    // Only a UDP time-out gets the dropped summary; other codes return the plain text even when
    // datagrams were dropped.
    if (ctx.resultCode == LinkResult::UdpTimeout && ctx.droppedCount > 0)
        return text + QStringLiteral("; ") + droppedText(ctx);
    return text;
}

bool TellIfStopped(LinkContext& ctx)
{
    if (ctx.resultCode != LinkResult::Stopped)
        return false;
    // Resetting the code to Ok makes a second call return false, and std::exchange hands over the
    // note while emptying it.
    ctx.resultCode = LinkResult::Ok;
    CurrentOperator().ask(MsgKind::Notice,
                          QCoreApplication::translate("LinkResult", "Операцію скасовано"),
                          std::exchange(ctx.stopNote, QString()));
    return true;
}

WriteCheck ReadBackFailure(const LinkContext& ctx)
{
    // With result Ok the reason stays empty, since no failed exchange explains the missing
    // read-back.
    return NotReadBack(ctx.resultCode == LinkResult::Ok ? QString() : ResultText(ctx));
}

QString ExchangeStatusText()
{
    return QCoreApplication::translate("LinkResult", "Обмін...");
}

void ShowExchangeStatus(const LinkContext& ctx, bool running)
{
    // Called with an empty text when the exchange is not running, which clears the panel.
    if (ctx.statusPanel)
        ctx.statusPanel(running ? ExchangeStatusText() : QString());
}
