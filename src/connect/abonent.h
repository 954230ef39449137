#pragma once
// One entry of the abonent book: its name and IP address, edited in place or filled into a
// free slot. The entry changes only when the operator accepts valid values.

#include "config/rd_wr_ini.h"
#include "ui_abonent.h"
#include "widgets/formdialog.h"

class TFormAbonent : public FormDialog
{
    Q_OBJECT
public:
    enum class Mode {
        Edit, // the fields start with the entry's values
        Add,  // the fields start empty; the entry is a free slot
    };

    TFormAbonent(Abonent& entry, Mode mode, QWidget* parent = nullptr);

    // True once "Прийняти" has stored the fields into the entry.
    bool isAccepted() const { return accepted_; }

    // The book the entry belongs to, and the entry's own position in it (-1 for an entry not
    // yet in it): an address another used entry holds is accepted only when the operator
    // agrees to have it twice.
    void setBook(const AbonentBook* book, int self)
    {
        book_ = book;
        self_ = self;
    }

private:
    void FormShow() override; // each time the dialog is shown
    void BitBtn4Click();      // "Прийняти"
    void BitBtn5Click();      // "Відмінити"
    // Checks the fields in order and tells the operator about the first bad one.
    bool readAddress(IpAddress& address);
    // The used entry of the book other than the entry itself that holds address, or -1.
    int otherEntryWith(const IpAddress& address) const;

    Ui::TFormAbonent ui;
    Abonent& entry_;
    Mode mode_;
    bool accepted_ = false;
    const AbonentBook* book_ = nullptr;
    int self_ = -1;
};
