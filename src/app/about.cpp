#include "app/about.h"

#include "config/devconfig.h"
#include "config/language.h"
#include "config/program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

namespace
{

constexpr int kWidth = 520;
constexpr int kHeight = 516;
// The picture's drawing ends above this line; below it lies plain ground, which is
// stretched to the height of the box.
constexpr int kPictureDrawingHeight = 200;
constexpr int kCreditRowHeight = 25;
constexpr int kCreditRowStep = 26;
constexpr int kRoleWidth = 170;

// What a row shows beside its role.
enum class CreditValue {
    Fixed,    // its text
    Language, // the interface language's own name
    Files,    // the folder of the .cnf files
};

struct Credit {
    const char* role;
    const char* text = "";
    CreditValue value = CreditValue::Fixed;
};

// What the program is, the roles behind it, and where to get support. No people are named.
constexpr Credit kCredits[] = {
    {QT_TRANSLATE_NOOP("TFormAbout", "Програма"),
     QT_TRANSLATE_NOOP("TFormAbout", "сервіс і конфігурування QEL_2")},
    {QT_TRANSLATE_NOOP("TFormAbout", "Пристрій"),
     QT_TRANSLATE_NOOP("TFormAbout", "QEL_2 (CH9121), версія %1")},
    {QT_TRANSLATE_NOOP("TFormAbout", "Зв'язок"),
     QT_TRANSLATE_NOOP("TFormAbout", "COM-порт або Ethernet (UDP)")},
    {QT_TRANSLATE_NOOP("TFormAbout", "Автор програми"),
     QT_TRANSLATE_NOOP("TFormAbout", "Команда qel2_serv")},
    {QT_TRANSLATE_NOOP("TFormAbout", "Керівник проєкту"), "QEL_2 service team"},
    {QT_TRANSLATE_NOOP("TFormAbout", "Електронна пошта"), "service@qel2.example"},
    {QT_TRANSLATE_NOOP("TFormAbout", "Файли .cnf"), "", CreditValue::Files},
    {QT_TRANSLATE_NOOP("TFormAbout", "Мова інтерфейсу"), "", CreditValue::Language},
    {QT_TRANSLATE_NOOP("TFormAbout", "Підтримка"), "https://qel2.example/qel2_serv/issues"},
};

// The picture at the given size: its drawing at the top as it is, the plain ground below
// the drawing stretched to fill the rest, so no band or empty area is left around it.
QPixmap fillPicture(const QPixmap& picture, QSize size)
{
    QPixmap out(size);
    QPainter painter(&out);
    const int top = kPictureDrawingHeight;
    painter.drawPixmap(QRect(0, 0, size.width(), top), picture, QRect(0, 0, picture.width(), top));
    painter.drawPixmap(QRect(0, top, size.width(), size.height() - top), picture,
                       QRect(0, top, picture.width(), picture.height() - top));
    return out;
}

// The text of a row. The device row names the served firmware version from its one constant;
// the folder of the .cnf files shows the home directory as "~" and is shortened in the middle
// when it is wider than the room the row has.
QString creditText(const Credit& c, const QFontMetrics& metrics, int room)
{
    switch (c.value) {
    case CreditValue::Language:
        return InterfaceLanguageName();
    case CreditValue::Files: {
        QString dir = QDir::cleanPath(ConfigDirPath());
        const QString home = QDir::cleanPath(QDir::homePath());
        if (dir.startsWith(home + QLatin1Char('/')))
            dir = QLatin1Char('~') + dir.mid(home.size());
        return metrics.elidedText(QDir::toNativeSeparators(dir), Qt::ElideMiddle, room);
    }
    case CreditValue::Fixed:
        break;
    }
    QString text = QCoreApplication::translate("TFormAbout", c.text);
    if (text.contains(QLatin1String("%1")))
        text = text.arg(kSupportedVersion);
    return text;
}

void setBackground(QWidget* w, const QColor& color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

TFormAbout::TFormAbout(QWidget* parent) : FormDialog(parent)
{
    ui.setupUi(this);
    setFixedSize(kWidth, kHeight);

    setBackground(ui.Panel1, QColor(179, 168, 166));
    ui.Image1->setPixmap(fillPicture(ui.Image1->pixmap(), ui.Image1->size()));

    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(40);
    title.setBold(true);
    ui.Label1->setFont(title);

    QFont year(QStringLiteral("Verdana"));
    year.setPixelSize(12);
    year.setBold(true);
    ui.Label2->setFont(year);

    for (QLabel* panel : {ui.Panel2, ui.Panel3}) {
        setBackground(panel, QColor(186, 220, 220));
        QFont f = panel->font();
        f.setBold(true);
        panel->setFont(f);
    }
    // The year label lies in the area of the place panel and stays under it, as the
    // panels of the design cover the plain labels of the picture.
    ui.Label2->stackUnder(ui.Panel2);

    fillCredits();
    connect(ui.BitBtn1, &QPushButton::clicked, this, &TFormAbout::BitBtn1Click);
}

// One row per credit, from the top of the credits area, which holds one row more: the role
// on light grey, the text right-aligned in bold.
void TFormAbout::fillCredits()
{
    int top = 0;
    int row = 1;
    for (const Credit& c : kCredits) {
        auto* panel = new QFrame(ui.Credits);
        panel->setObjectName(QStringLiteral("Credit%1").arg(row++));
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setGeometry(0, top, ui.Credits->width(), kCreditRowHeight);
        setBackground(panel, QColor(236, 233, 232));
        top += kCreditRowStep;

        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(1, 1, 8, 1);
        layout->setSpacing(8);

        auto* role = new QLabel(tr(c.role), panel);
        role->setTextFormat(Qt::PlainText);
        role->setFixedWidth(kRoleWidth);
        role->setIndent(8);
        setBackground(role, QColor(214, 214, 214));

        auto* text = new QLabel(panel);
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = text->font();
        bold.setBold(true);
        text->setFont(bold);
        const int room = ui.Credits->width() - kRoleWidth - 1 - 8 - 8 - 4;
        text->setText(creditText(c, QFontMetrics(bold), room));
        if (c.value == CreditValue::Files)
            text->setToolTip(QDir::toNativeSeparators(ConfigDirPath()));

        layout->addWidget(role);
        layout->addWidget(text, 1);
    }
}

void TFormAbout::FormShow()
{
    setFixedSize(kWidth, kHeight);
    centreOnScreen();
}

void TFormAbout::BitBtn1Click()
{
    accept();
}
