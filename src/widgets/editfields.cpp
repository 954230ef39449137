/*
 * Implements the field helpers shared by the parameter forms. Refusals are told through
 * CurrentOperator().ask with a message kind, and SelectField then puts the focus back on the field
 * for retyping. ShowListChoice and ListChoice carry a value that no list item stands for through
 * an extra item marked with kOutsideRole, so kValueOutsideList survives showing a record and
 * reading it back. The Port and Net functions copy a PortInput or NetInput into the controls and
 * back again, and PortFieldOf and NetFieldOf find the control that a refusal names, so its report
 * can focus it.
 */
#include "widgets/editfields.h"

#include "config/cp1251.h"
#include "config/devconfig.h"
#include "config/group_input.h"
#include "config/operator.h"
#include "config/rates.h"
#include "widgets/octetfields.h"
#include "widgets/suplfunc.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include <QCoreApplication>
#include <algorithm>

void SetFieldEditable(QWidget* field, bool editable)
{
    if (!field)
        return;
    field->setEnabled(editable);
    // A field without a parent takes the colour of its own palette.
    const QWidget* panel = field->parentWidget() ? field->parentWidget() : field;
    QPalette pal = field->palette();
    // A disabled field takes its panel's Window colour and blends into the panel; an enabled one
    // returns to the application's Base colour, whatever colour it was given before.
    pal.setColor(QPalette::Base, editable ? QGuiApplication::palette().color(QPalette::Base)
                                          : panel->palette().color(QPalette::Window));
    field->setPalette(pal);
}

void ShowNotANumber(const QString& text)
{
    CurrentOperator().ask(
        MsgKind::Error,
        QCoreApplication::translate("EditFields", "'%1' не є цілим числом").arg(text), QString());
}

QString RangeFieldText(const QString& panel, const QString& label, const QString& value)
{
    const QString field = QStringLiteral("%1: %2").arg(label, value);
    // With an empty panel, only "label: value" is shown.
    return panel.isEmpty() ? field : QStringLiteral("%1 · %2").arg(panel, field);
}

void ShowOutOfRange(const QString& field)
{
    CurrentOperator().ask(MsgKind::InputError,
                          QCoreApplication::translate(
                              "EditFields", "Введіть значення відповідно до заданого діапазону"),
                          field);
}

void SelectField(QWidget* field)
{
    if (!field)
        return;
    field->setFocus();
    // Only a line edit has its text selected; a list just takes the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
}

bool AcceptDeviceName(QLineEdit* field)
{
    const QString name = field->text();
    // RefuseAsName supplies both lines of the message, and a name it refuses never reaches the
    // length check.
    if (const auto refused = RefuseAsName(name)) {
        CurrentOperator().ask(MsgKind::InputError, refused->line1, refused->line2);
        SelectField(field);
        return false;
    }
    // A name the code page holds takes one byte for each character.
    if (name.size() > kBoxNameSize) {
        CurrentOperator().ask(
            MsgKind::InputError,
            QCoreApplication::translate("EditFields", "Найменування пристрою задовге: %1 символів")
                .arg(name.size()),
            QCoreApplication::translate("EditFields", "Пристрій зберігає не більше %1 символів")
                .arg(kBoxNameSize));
        SelectField(field);
        return false;
    }
    // An empty name is taken only after the operator answers yes; when the answer is no, the focus
    // goes back without selecting anything, since there is no text.
    if (name.isEmpty() &&
        !CurrentOperator().ask(
            MsgKind::Question,
            QCoreApplication::translate("EditFields", "Найменування пристрою порожнє."),
            QCoreApplication::translate("EditFields", "Записати?"))) {
        field->setFocus();
        return false;
    }
    return true;
}

void ReportInputRefusal(const InputRefusal& refusal, const RefusalTexts& texts, QWidget* field)
{
    // Every kind of refusal ends in SelectField; a null field leaves the focus where it is.
    switch (refusal.kind) {
    case InputRefusal::NoMode:
        CurrentOperator().ask(
            MsgKind::InputError,
            QCoreApplication::translate("EditFields", "Не задано режим зміни параметрів IP"),
            QString());
        break;
    case InputRefusal::Incomplete:
        CurrentOperator().ask(MsgKind::InputError, texts.incomplete, QString());
        break;
    case InputRefusal::NotANumber:
        ShowNotANumber(refusal.text);
        break;
    case InputRefusal::OutOfRange:
        ShowOutOfRange(RangeFieldText(texts.panel, InputFieldLabel(refusal.field, refusal.octet),
                                      refusal.text));
        break;
    case InputRefusal::TimeoutRange:
        CurrentOperator().ask(MsgKind::InputError, texts.timeoutRange, QString());
        break;
    }
    SelectField(field);
}

namespace
{

// Marks the item a list shows a record's value in that none of its items stands for.
constexpr int kOutsideRole = Qt::UserRole + 0x51;
// What the time-out field lets the operator type: the three digits of 0..255.
constexpr int kTimeoutDigits = 3;

} // namespace

void ShowListChoice(QComboBox* list, int index, const QString& outsideValue)
{
    // Items are removed from the last one down, so each removal leaves the indices still to be
    // checked unchanged; the extra item of an earlier record is gone before the new one is shown.
    for (int i = list->count() - 1; i >= 0; --i) {
        if (list->itemData(i, kOutsideRole).toBool())
            list->removeItem(i);
    }
    if (index == kValueOutsideList) {
        list->addItem(outsideValue);
        // The extra item always follows the list's own items: on a list of four items it takes
        // index 4.
        index = list->count() - 1;
        list->setItemData(index, true, kOutsideRole);
    }
    list->setCurrentIndex(index);
}

int ListChoice(const QComboBox* list)
{
    const int index = list->currentIndex();
    // The extra item's position is reported as kValueOutsideList, never as an index; -1, for no
    // choice, passes through unchanged.
    if (index >= 0 && list->itemData(index, kOutsideRole).toBool())
        return kValueOutsideList;
    return index;
}

void SetUpPortFields(const PortFields& fields)
{
    for (QLineEdit* field : {fields.port, fields.remotePort, fields.timeout})
        InstallIntKeyFilter(field);
    for (QLineEdit* field : fields.remoteIp)
        InstallIntKeyFilter(field);
    JoinOctetFields(fields.remoteIp);
    // Clearing first means a repeated setup never doubles the rates; the items follow kBaudRates,
    // so a chosen index is a position in that table.
    fields.rate->clear();
    for (int rate : kBaudRates)
        fields.rate->addItem(QString::number(rate));
}

void ShowPortInput(const PortFields& fields, const PortInput& shown)
{
    // Each list shows the record's own text for a value it has no item for, taken from
    // shown.outside by field; a field missing there gives an empty text.
    const auto show = [&shown](QComboBox* list, int index, InputField field) {
        ShowListChoice(list, index, shown.outside.value(field));
    };
    show(fields.regim, shown.regim, InputField::Regim);
    fields.port->setText(shown.port);
    ShowRemoteInput(fields, shown);
    show(fields.rate, shown.rate, InputField::Rate);
    show(fields.stopBits, shown.stopBits, InputField::StopBits);
    show(fields.parity, shown.parity, InputField::Parity);
    show(fields.dataBits, shown.dataBits, InputField::DataBits);
    // The field takes the three digits of 0..255 as typed; a longer value from a file is shown
    // whole, never cut unseen, and the range check refuses it when the group is taken.
    fields.timeout->setMaxLength(std::max(kTimeoutDigits, int(shown.timeout.size())));
    fields.timeout->setText(shown.timeout);
}

void ShowRemoteInput(const PortFields& fields, const PortInput& shown)
{
    const bool client = IsClientMode(shown.regim);
    // Outside a client mode the remote fields are cleared, so text left from an earlier client
    // record never stays visible.
    fields.remotePort->setText(client ? shown.remotePort : QString());
    for (size_t k = 0; k < fields.remoteIp.size(); ++k)
        fields.remoteIp[k]->setText(client ? shown.remoteIp[k] : QString());
}

PortInput PortInputOf(const PortFields& fields)
{
    PortInput input;
    input.regim = ListChoice(fields.regim);
    input.port = fields.port->text();
    // The remote fields are read even outside a client mode, where ShowRemoteInput left them
    // empty; nothing is checked here.
    input.remotePort = fields.remotePort->text();
    for (size_t k = 0; k < fields.remoteIp.size(); ++k)
        input.remoteIp[k] = fields.remoteIp[k]->text();
    input.rate = ListChoice(fields.rate);
    input.stopBits = ListChoice(fields.stopBits);
    input.parity = ListChoice(fields.parity);
    input.dataBits = ListChoice(fields.dataBits);
    input.timeout = fields.timeout->text();
    return input;
}

QWidget* PortFieldOf(const PortFields& fields, InputField field, int octet)
{
    switch (field) {
    case InputField::Regim:
        return fields.regim;
    case InputField::Port:
        return fields.port;
    case InputField::RemotePort:
        return fields.remotePort;
    case InputField::RemoteIp:
        // octet is clamped to 0..3, so a bad octet never indexes past the array: 7 gives the
        // fourth field and -1 the first.
        return fields.remoteIp[size_t(qBound(0, octet, 3))];
    case InputField::Rate:
        return fields.rate;
    case InputField::StopBits:
        return fields.stopBits;
    case InputField::Parity:
        return fields.parity;
    case InputField::DataBits:
        return fields.dataBits;
    case InputField::Timeout:
        return fields.timeout;
    default:
        // A null result means ReportInputRefusal leaves the focus where it is.
        return nullptr;
    }
}

void SetPortEditable(const PortFields& fields, bool editable)
{
    // The casts give the list a single element type, since the group mixes QComboBox and QLineEdit
    // controls.
    for (QWidget* field :
         {static_cast<QWidget*>(fields.regim), static_cast<QWidget*>(fields.port),
          static_cast<QWidget*>(fields.rate), static_cast<QWidget*>(fields.stopBits),
          static_cast<QWidget*>(fields.parity), static_cast<QWidget*>(fields.dataBits),
          static_cast<QWidget*>(fields.timeout)})
        SetFieldEditable(field, editable);
    SetRemoteEditable(fields, editable);
}

void SetRemoteEditable(const PortFields& fields, bool editable)
{
    SetFieldEditable(fields.remotePort, editable);
    for (QLineEdit* field : fields.remoteIp)
        SetFieldEditable(field, editable);
}

namespace
{

// The rows of octet fields, in the order of the form: address, mask, gateway.
std::array<const std::array<QLineEdit*, 4>*, 3> octetRows(const NetFields& fields)
{
    return {&fields.ip, &fields.mask, &fields.gateway};
}

} // namespace

void SetUpNetFields(const NetFields& fields)
{
    for (const auto* row : octetRows(fields)) {
        for (QLineEdit* field : *row)
            InstallIntKeyFilter(field);
        JoinOctetFields(*row);
    }
}

void ShowNetInput(const NetFields& fields, const NetInput& shown)
{
    ShowListChoice(fields.mode, shown.mode, shown.outside.value(InputField::Mode));
    for (size_t k = 0; k < 4; ++k) {
        fields.ip[k]->setText(shown.ip[k]);
        fields.mask[k]->setText(shown.mask[k]);
        fields.gateway[k]->setText(shown.gateway[k]);
    }
}

NetInput NetInputOf(const NetFields& fields)
{
    NetInput input;
    input.mode = ListChoice(fields.mode);
    for (size_t k = 0; k < 4; ++k) {
        input.ip[k] = fields.ip[k]->text();
        input.mask[k] = fields.mask[k]->text();
        input.gateway[k] = fields.gateway[k]->text();
    }
    return input;
}

QWidget* NetFieldOf(const NetFields& fields, InputField field, int octet)
{
    // Clamped as in PortFieldOf; unlike there, a field outside the octet rows gives the mode list,
    // never null.
    const size_t k = size_t(qBound(0, octet, 3));
    switch (field) {
    case InputField::Ip:
        return fields.ip[k];
    case InputField::Mask:
        return fields.mask[k];
    case InputField::Gateway:
        return fields.gateway[k];
    default:
        return fields.mode;
    }
}

void SetNetOctetsEditable(const NetFields& fields, bool editable)
{
    // The mode list is left as it is; only the twelve octet fields change.
    for (const auto* row : octetRows(fields)) {
        for (QLineEdit* field : *row)
            SetFieldEditable(field, editable);
    }
}
