#include "app/comm_data.h"

#include <QScreen>

namespace
{
// The panel fills the client area but for this margin on every side.
constexpr int kPanelMargin = 2;
} // namespace

TFormComm_Data::TFormComm_Data(QWidget* owner) : FormDialog(owner)
{
    ui.setupUi(this);
    FormCreate();
    connect(ui.BitBtn5, &QPushButton::clicked, this, &TFormComm_Data::BitBtnExitClick);
}

// The six byte fields, in line order; the MAC bytes start at zero.
void TFormComm_Data::FormCreate()
{
    macFields_ = {ui.ma1, ui.ma2, ui.ma3, ui.ma4, ui.ma5, ui.ma6};
}

// The MAC address panel pn3 with the bytes in hex, the form fitted round it and centred.
void TFormComm_Data::FormShow()
{
    for (size_t i = 0; i < macFields_.size(); ++i)
        macFields_[i]->setText(
            QStringLiteral("%1").arg(mac_[i], 2, 16, QLatin1Char('0')).toUpper());
    ui.pn3->move(kPanelMargin, kPanelMargin);
    setFixedSize(ui.pn3->width() + 2 * kPanelMargin, ui.pn3->height() + 2 * kPanelMargin);

    // Centres the frame: a window's position is that of its frame.
    const QRect frame = frameGeometry();
    const QPoint half = frame.center() - frame.topLeft();
    if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        move(owner->frameGeometry().center() - half);
    else if (const QScreen* s = screen())
        move(s->availableGeometry().center() - half);
    ui.BitBtn5->setFocus();
}

void TFormComm_Data::BitBtnExitClick()
{
    accept();
}
