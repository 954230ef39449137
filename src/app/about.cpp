#include "app/about.h"

#include "config/devconfig.h"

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

struct Credit {
    const char16_t* role;
    const char16_t* text;
};

// What the program is, the roles behind it, and where to get support. No people are named.
constexpr Credit kCredits[] = {
    {u"Програма", u"сервіс і конфігурування QEL_2"},
    {u"Пристрій", u"QEL_2 (CH9121), версія %1"},
    {u"Зв'язок", u"COM-порт або Ethernet (UDP)"},
    {u"Автор програми", u"Команда qel2_serv"},
    {u"Керівник проєкту", u"QEL_2 service team"},
    {u"Електронна пошта", u"service@qel2.example"},
    {u"Файли", u"CONFIG/*.cnf, INI/qel_conn.ini"},
    {u"Документація", u"README"},
    {u"Підтримка", u"https://qel2.example/qel2_serv/issues"},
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

        auto* role = new QLabel(QString::fromUtf16(c.role), panel);
        role->setTextFormat(Qt::PlainText);
        role->setFixedWidth(kRoleWidth);
        role->setIndent(8);
        setBackground(role, QColor(214, 214, 214));

        // The device row names the served firmware version from its one constant.
        QString caption = QString::fromUtf16(c.text);
        if (caption.contains(QLatin1String("%1")))
            caption = caption.arg(kSupportedVersion);
        auto* text = new QLabel(caption, panel);
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = text->font();
        bold.setBold(true);
        text->setFont(bold);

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
