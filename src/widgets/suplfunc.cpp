/*
 * Formats the status line's link texts and the device line, and filters key presses in integer
 * fields. IntKeyFilter passes each printable key through EditIntKeyPress, which blanks a key it
 * refuses, and swallows the key when it comes back blank.
 */
#include "widgets/suplfunc.h"

#include "config/devconfig.h"
#include "config/rd_wr_ini.h"
#include "widgets/statusline.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

QString SerialLinkText(int comPort, qint32 rate)
{
    return QCoreApplication::translate("SuplFunc", " COM%1,   %2 біт/с").arg(comPort).arg(rate);
}

QString EthernetLinkText(const IpAddress& address)
{
    return QCoreApplication::translate("SuplFunc", " IP-адр. %1.%2.%3.%4")
        .arg(address[0])
        .arg(address[1])
        .arg(address[2])
        .arg(address[3]);
}

QString DeviceLineText(const QString& name, const std::array<quint8, 6>& mac)
{
    return QCoreApplication::translate("SuplFunc", "Пристрій \"%1\".   MAC_адр. %2")
        .arg(name, MacText(mac));
}

void ShowConnParams(StatusLine* bar)
{
    if (!bar)
        return;
    // Both cells are cleared first, so another link kind, or an Ethernet link with no current
    // abonent, leaves cell 0 empty.
    bar->setText(0, QString());
    bar->setText(1, QString());

    const ConnSettings& s = ConnSet().cur;
    QString text;
    if (s.Conn_Prz == LinkKind::Serial) {
        text = SerialLinkText(s.COMPort, s.Rate);
    } else if (s.Conn_Prz == LinkKind::Ethernet) {
        if (const Abonent* a = CurrentAbonent(s))
            text = EthernetLinkText(a->ip_adr);
    }
    bar->setText(0, text);
    bar->repaint();
}

void EditIntKeyPress(QObject* sender, QChar& key)
{
    Q_UNUSED(sender);
    const char16_t c = key.unicode();
    // Digits, backspace (8), '%' and the apostrophe pass; any other key comes back as a null
    // QChar.
    const bool passes = (c >= u'0' && c <= u'9') || c == 8 || c == u'%' || c == u'\'';
    if (!passes)
        key = QChar();
}

bool IntKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    // Keys without one printable character, such as arrows, Enter and backspace itself, reach the
    // field untouched.
    if (text.size() != 1 || !text.at(0).isPrint())
        return false;
    QChar c = text.at(0);
    EditIntKeyPress(watched, c);
    return c.isNull(); // true swallows the key
}

void InstallIntKeyFilter(QLineEdit* edit)
{
    // The filter is the edit's child, so it lives as long as the edit.
    if (edit)
        edit->installEventFilter(new IntKeyFilter(edit));
}
