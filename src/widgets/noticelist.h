#pragma once
// The notice of a list: a title and lines, all plain text, for more lines than the message
// dialog holds (the fields a device did not keep after a write, say). The lines scroll when
// they do not fit, and a line longer than the list is wide wraps; the acknowledge button
// closes it.

#include "config/operator.h"
#include "ui_noticelist.h"
#include "widgets/formdialog.h"

class TFormNoticeList : public FormDialog
{
    Q_OBJECT
public:
    explicit TFormNoticeList(QWidget* parent = nullptr);

    // The caption is that of a message of the kind (question.h: MessageCaption).
    void setNotice(const QString& title, const QStringList& lines, MsgKind kind = MsgKind::Notice);

private:
    void FormShow() override; // each time the notice is shown

    Ui::TFormNoticeList ui;
};

// Shows the notice of a list modally and returns when it has closed.
void ShowNoticeList(const QString& title, const QStringList& lines, MsgKind kind = MsgKind::Notice);
