/*
 * A dialog that edits one Abonent in place, starting from the entry's name and address in Edit
 * mode, or from empty fields in Add mode. Accepting checks, in order: the name (not empty, not
 * refused by RefuseAsName), then the four octets, then whether another used entry of the book
 * given by setBook holds the same address, which the operator must confirm. Only after every check
 * passes are the address, the Windows-1251 name and, for Add, the default port stored into the
 * entry and accepted_ set. Cancelling leaves the entry as it was. Without setBook no duplicate
 * check is made.
 */
#include "connect/abonent.h"

#include "config/cp1251.h"
#include "config/group_input.h"
#include "config/operator.h"
#include "widgets/editfields.h"
#include "widgets/octetfields.h"
#include "widgets/suplfunc.h"

namespace
{

constexpr int kWidth = 548;
constexpr int kHeight = 162;

const QString kRangeHint = QStringLiteral("(0...255)");

} // namespace

TFormAbonent::TFormAbonent(Abonent& entry, Mode mode, QWidget* parent)
    : FormDialog(parent), entry_(entry), mode_(mode)
{
    ui.setupUi(this);
    for (QLineEdit* field : {ui.ip1, ui.ip2, ui.ip3, ui.ip4})
        InstallIntKeyFilter(field);
    JoinOctetFields({ui.ip1, ui.ip2, ui.ip3, ui.ip4});
    connect(ui.BitBtn4, &QPushButton::clicked, this, &TFormAbonent::BitBtn4Click);
    connect(ui.BitBtn5, &QPushButton::clicked, this, &TFormAbonent::BitBtn5Click);
}

void TFormAbonent::FormShow()
{
    // Runs on each showing, so the fields are refilled from the entry or cleared every time the
    // dialog opens.
    setFixedSize(kWidth, kHeight);
    QLineEdit* const fields[] = {ui.ip1, ui.ip2, ui.ip3, ui.ip4};
    if (mode_ == Mode::Edit) {
        ui.Edit1->setText(AbonentName(entry_));
        for (int i = 0; i < 4; ++i)
            fields[i]->setText(QString::number(entry_.ip_adr[size_t(i)]));
    } else {
        ui.Edit1->clear();
        for (QLineEdit* field : fields)
            field->clear();
    }
    ui.Edit1->setFocus();
    centreOnScreen();
}

bool TFormAbonent::readAddress(IpAddress& address)
{
    QLineEdit* const fields[] = {ui.ip1, ui.ip2, ui.ip3, ui.ip4};
    for (int i = 0; i < 4; ++i) {
        // The key filter lets '%' and the apostrophe through and pasted text is not
        // filtered, so a field may hold anything.
        const QString text = fields[i]->text();
        const std::optional<qint64> value = ParseWholeNumber(text);
        // Emptiness is tested before the parse result, so an empty field reports missing input
        // rather than "not a number".
        if (text.isEmpty()) {
            CurrentOperator().ask(MsgKind::InputError, tr("Уведені не всі параметри"), QString());
        } else if (!value) {
            CurrentOperator().ask(MsgKind::InputError, tr("Поле IP-адреси містить не число"),
                                  kRangeHint);
        } else if (*value < 0 || *value > 255) {
            CurrentOperator().ask(MsgKind::InputError,
                                  tr("Поле IP-адреси поза припустимим діапазоном"), kRangeHint);
        } else {
            address[size_t(i)] = quint8(*value);
            continue;
        }
        // Focus goes to the first bad field. Octets before it are already in address, but the
        // caller discards address when false is returned.
        fields[i]->setFocus();
        return false;
    }
    return true;
}

int TFormAbonent::otherEntryWith(const IpAddress& address) const
{
    if (!book_)
        return -1;
    // The count is capped at the 200 slots of the array, so a larger users_num cannot index past
    // it.
    const int used = qMin<int>(book_->users_num, kMaxAbonents);
    for (int i = 0; i < used; ++i) {
        // The entry's own position is skipped, so saving an edit without changing the address asks
        // nothing; Add passes -1, so every used entry is compared.
        if (i != self_ && book_->abonents[size_t(i)].ip_adr == address)
            return i;
    }
    return -1;
}

void TFormAbonent::BitBtn4Click()
{
    const QString name = ui.Edit1->text();
    if (name.isEmpty()) {
        CurrentOperator().ask(MsgKind::InputError, tr("Уведені не всі параметри"), QString());
        ui.Edit1->setFocus();
        return;
    }
    if (const auto refusal = RefuseAsName(name)) {
        CurrentOperator().ask(MsgKind::InputError, refusal->line1, refusal->line2);
        ui.Edit1->setFocus();
        return;
    }
    IpAddress address{};
    if (!readAddress(address))
        return;
    // A duplicate address is allowed when the operator agrees; a refusal selects the first octet
    // field for correction.
    if (const int other = otherEntryWith(address); other >= 0) {
        const Abonent& held = book_->abonents[size_t(other)];
        if (!CurrentOperator().ask(MsgKind::Question,
                                   tr("Адреса %1 уже є у списку абонентів (\"%2\").")
                                       .arg(AddressText(address), AbonentName(held)),
                                   tr("Записати її ще раз?"))) {
            SelectField(ui.ip1);
            return;
        }
    }

    // The entry is written only here, after every check has passed, so a refused or cancelled
    // dialog leaves it untouched.
    entry_.ip_adr = address;
    // The device listens at its usual port; an entry added by hand gets it as a found one does.
    if (mode_ == Mode::Add)
        entry_.port = kDefaultAbonentPort;
    // SetAbonentName cuts the converted name to 49 bytes.
    SetAbonentName(entry_, toCp1251(name));
    accepted_ = true;
    accept();
}

void TFormAbonent::BitBtn5Click()
{
    reject();
}
