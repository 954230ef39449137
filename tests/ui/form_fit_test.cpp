// Every form of the program, opened with an interface language loaded: each caption, label,
// button, group title, list item and column title is whole within its widget, every widget
// lies within its window, and no caption or button text is empty. CTest runs these cases at
// the default scale and again with QT_SCALE_FACTOR=1.25.

#include "app/about.h"
#include "app/comm_data.h"
#include "app/main.h"
#include "config/devconfig.h"
#include "config/language.h"
#include "config/program.h"
#include "config/rd_wr_ini.h"
#include "connect/abonent.h"
#include "connect/abonents_list.h"
#include "connect/all_param.h"
#include "connect/connect.h"
#include "connect/provision.h"
#include "connect/search.h"
#include "editors/config.h"
#include "editors/conneth.h"
#include "editors/port_param.h"
#include "link/qelbox.h"
#include "support/sim_udp.h"
#include "support/temp_program.h"
#include "widgets/noticelist.h"
#include "widgets/progresswindow.h"
#include "widgets/question.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOption>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

// What the window system's title bar takes beside the caption: the window icon, the close
// box and the frame's padding.
constexpr int kTitleBarChrome = 100;

// The interface language for one case, Ukrainian again afterwards. Qt's own texts follow
// it: its "Cancel" is "Скасувати" under Ukrainian.
class Language
{
public:
    // Loading succeeds only if InstallLanguage succeeds and Qt's own texts follow the chosen
    // language.
    explicit Language(const QString& code) : loaded_(InstallLanguage(code))
    {
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        // Whether the code is "uk" must match whether Qt's "Cancel" reads "Скасувати". For "uk" it
        // must; for "en" it must not. A language whose Qt translation failed to load therefore
        // fails the test instead of silently checking Ukrainian texts twice.
        loaded_ =
            loaded_ && (code == QLatin1String("uk")) == (cancel == QStringLiteral("Скасувати"));
    }
    // Ukrainian is restored whatever this case loaded, so each case starts from the same language.
    ~Language() { InstallLanguage(QStringLiteral("uk")); }
    bool loaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

// A device record with every group filled and a long device name.
DeviceConfig sampleRecord()
{
    DeviceConfig r;
    // The record is first reset to its empty state, so every field not set below has that state's
    // value rather than garbage.
    MakeEmptyConfig(r);
    SetBoxName(r, QStringLiteral("Котельня №2, головний щит"));
    r.Mac_addres = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    r.is_port2 = 1;
    r.net.ip_adr = {192, 168, 100, 200};
    r.net.net_mask = {255, 255, 255, 0};
    r.net.gateway = {192, 168, 100, 1};
    r.ports[0] = {1, 50000, {192, 168, 100, 201}, 50001, 115200, {2, 4, 8}, 255};
    r.ports[1] = {3, 50002, {192, 168, 100, 202}, 50003, 921600, {3, 0, 7}, 255};
    return r;
}

// What a form needs around it: a program directory, a link context with a device record,
// an abonent book.
struct Surroundings {
    TempProgramDir program;
    LinkContext link;
    DeviceConfig record = sampleRecord();
    Abonent abonent{};
    AbonentBook book{};
    QString programFile;

    Surroundings()
    {
        // The link context is initialised before the record and its MAC are copied into it.
        InitLinkContext(link);
        link.deviceRecord = record;
        link.deviceMac = record.Mac_addres;
        // The global connection settings are reset before being read from this case's temporary
        // program directory, so a case that changed them (ConnectEthernet sets the link kind) does
        // not leak into the next.
        ConnSet() = ConnSettingsState();
        ReadConnSettings(ConnSet(), program.settingsPath());
        // The main window is given this path as its argument; opening the file for writing creates
        // it empty, and the QFile closes it when it goes out of scope.
        programFile = program.path() + QStringLiteral("/qel2_serv");
        QFile f(programFile);
        f.open(QIODevice::WriteOnly);
    }
    // Releases the link and resets both global state objects, so no case sees another's connection
    // settings or program values.
    ~Surroundings()
    {
        ReleaseLink(link);
        ConnSet() = ConnSettingsState();
        Program() = ProgramValues();
    }
};

// Each case has a name, used in test names and printouts, and a function that builds and shows the
// form and returns null when the form cannot be created.
struct FormCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>(Surroundings&)> open;
};

// Lets GoogleTest print a case by its name instead of dumping its bytes.
void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

// Shows the form and hands ownership back as a QWidget pointer, so every case returns the same
// type.
template <class Form> std::unique_ptr<QWidget> shown(std::unique_ptr<Form> form)
{
    form->show();
    return form;
}

// Builds a question form with a message kind and two text lines, then shows it.
std::unique_ptr<QWidget> question(MsgKind kind, const QString& line1, const QString& line2)
{
    auto form = std::make_unique<TFormQues>();
    form->setMessage(kind, line1, line2);
    return shown(std::move(form));
}

const FormCase kForms[] = {
    {"MainWindow",
     [](Surroundings& s) -> std::unique_ptr<QWidget> {
         // The main window gets the program file as its only argument; a false FormCreate yields
         // null, which the test then reports as a failure.
         auto w = std::make_unique<TFormMain>(QStringList{s.programFile});
         if (!w->FormCreate())
             return nullptr;
         w->show();
         // The start timer is found by its object name and stopped right after showing the window.
         w->findChild<QTimer*>(QStringLiteral("TimerStart"))->stop(); // no connection flow
         return w;
     }},
    {"About", [](Surroundings&) { return shown(std::make_unique<TFormAbout>()); }},
    {"MacAddress", [](Surroundings&) { return shown(std::make_unique<TFormComm_Data>()); }},
    {"ConfigurationHub",
     [](Surroundings& s) {
         // Opened in the write-to-device mode with the sample record.
         return shown(std::make_unique<TFormConfig>(s.record, EditMode::WriteDevice));
     }},
    {"EthernetDialog",
     [](Surroundings& s) {
         return shown(std::make_unique<TFormConEth>(s.record, EditMode::WriteDevice));
     }},
    {"PortDialog",
     [](Surroundings& s) {
         // The port dialog gets the record's second port together with the port number 2.
         return shown(
             std::make_unique<TFormPort_Param>(s.record.ports[1], 2, EditMode::WriteDevice));
     }},
    {"ConnectSerial",
     [](Surroundings& s) { return shown(std::make_unique<TFormConnect>(s.link)); }},
    {"ConnectEthernet",
     [](Surroundings& s) {
         // The global link kind is switched to Ethernet before the form is built, so it opens in
         // its Ethernet layout; the Surroundings destructor resets it.
         ConnSet().cur.Conn_Prz = LinkKind::Ethernet;
         return shown(std::make_unique<TFormConnect>(s.link));
     }},
    {"AbonentList", [](Surroundings&) { return shown(std::make_unique<TFormAbonents_List>()); }},
    {"Abonent",
     [](Surroundings& s) {
         return shown(std::make_unique<TFormAbonent>(s.abonent, TFormAbonent::Mode::Add));
     }},
    {"Search",
     [](Surroundings& s) {
         // One loopback address that nobody answers on, for the shortest search.
         SearchOptions o;
         const QHostAddress lo(QStringLiteral("127.0.0.1"));
         o.targets = {{QStringLiteral("lo"), lo, QHostAddress(QStringLiteral("255.0.0.0")), lo}};
         // A 50 ms window keeps the search short.
         o.windowMs = 50;
         // Free UDP ports are taken for both the device and the reply side, so the search never
         // collides with a port already in use.
         o.devicePort = FreeUdpPort();
         o.replyPort = FreeUdpPort();
         return shown(std::make_unique<TFormSearch>(s.book, o));
     }},
    {"Provision",
     [](Surroundings& s) {
         // Two devices with the sample's long name; nothing is sent before "Виконати".
         QList<PlanDevice> devices;
         // Two MAC addresses that differ only in their last byte (0x50 and 0x51), each paired with
         // the sample record and the "lo" interface.
         for (quint8 last : {quint8(0x50), quint8(0x51)})
             devices.append({{0x00, 0x1A, 0x2B, 0x3C, 0x4D, last}, s.record, QStringLiteral("lo")});
         // An empty address list and default options.
         return shown(std::make_unique<TFormProvision>(s.book, devices, QList<IpAddress>{},
                                                       ProvisionOptions{}));
     }},
    {"AllParameters",
     [](Surroundings& s) { return shown(std::make_unique<TFormAll_Param>(s.link)); }},
    {"InputError",
     [](Surroundings&) {
         return question(MsgKind::InputError, QStringLiteral("Введіть значення "),
                         QStringLiteral("відповідно до заданого діапазону"));
     }},
    {"Error",
     [](Surroundings&) {
         return question(MsgKind::Error, QStringLiteral("Помилка"),
                         QStringLiteral("Немає відповіді пристрою"));
     }},
    {"Retry",
     [](Surroundings&) {
         // An empty second line checks that the form still fits with one line of text.
         return question(MsgKind::Retry, QStringLiteral("Пристрій не відповідає"), QString());
     }},
    {"SaveQuestion",
     [](Surroundings&) {
         auto form = std::make_unique<TFormQues>();
         // A question together with a long file name that includes a date-like suffix.
         form->setSaveQuestion(QStringLiteral("Зберегти зміни у файлі?"),
                               QStringLiteral("Котельня_260101_1200.cnf"));
         return shown(std::move(form));
     }},
    {"NoticeList",
     [](Surroundings&) {
         auto form = std::make_unique<TFormNoticeList>();
         form->setNotice(QStringLiteral("Пристрій не зберіг параметри"),
                         {QStringLiteral("Порт 1: швидкість передачі: записано 57600, "
                                         "прочитано 9600")},
                         MsgKind::Error);
         return shown(std::move(form));
     }},
    {"Progress",
     [](Surroundings&) -> std::unique_ptr<QWidget> {
         // The progress window is shown over no parent instead of through shown(); the lambda's
         // explicit return type converts its pointer to QWidget.
         auto form = std::make_unique<ProgressWindow>();
         form->setProgress(QStringLiteral("Читання порту 1"), 4, 7);
         // Here "Читання порту 1" is shown at step 4 of 7.
         form->showOver(nullptr);
         return form;
     }},
};

// The interface languages; each form is checked in each of them.
const std::string kLanguages[] = {"uk", "en"};

// Removes the '&' mnemonic markers that are not drawn, so "&Зберегти" is measured as "Зберегти".
QString plain(const QString& text)
{
    QString t = text;
    return t.remove(QLatin1Char('&'));
}

// The widest line of a text in a font.
int textWidth(const QFontMetrics& fm, const QString& text)
{
    // Multi-line texts are measured line by line; an empty text gives 0.
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

QString describe(const QWidget* w, const QString& text)
{
    // Formats a widget and its text for failure messages, e.g. OkButton "OK".
    return QStringLiteral("%1 \"%2\"").arg(w->objectName(), text);
}

// The width a label's text needs inside its contents rectangle.
int labelNeeds(const QLabel* label)
{
    // Rich text, whether declared or detected by Qt::mightBeRichText, is laid out in a
    // QTextDocument with no margin, so its ideal width covers only the text.
    const QString text = label->text();
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setHtml(text);
        doc.setDocumentMargin(0);
        return int(doc.idealWidth());
    }
    int indent = label->indent();
    // A negative indent means Qt's default: half the width of 'x' when the label has a frame,
    // otherwise 0. For example, an 'x' of 8 px with a frame gives 4.
    if (indent < 0)
        indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance('x') / 2 : 0;
    // With a margin of 2 and that indent of 4, a 100 px text needs 100 + 4 + 4 = 108 px.
    return textWidth(label->fontMetrics(), text) + 2 * label->margin() + indent;
}

// The width a button needs for its text and icon, the style's margins included.
int buttonNeeds(const QAbstractButton* button)
{
    const QStyle* style = button->style();
    const int text = button->fontMetrics().horizontalAdvance(plain(button->text()));
    // An icon adds its width plus 4 px of spacing before the text.
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    // Check boxes and radio buttons need their indicator, its spacing to the label, any icon and
    // the text.
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button))
        return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button) + icon + text;
    // Push buttons need text, icon, the style's button margin and two frame widths; for example 60
    // + 0 + 6 + 2×2 = 70 px.
    return text + icon + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
}

// Inside a scroll area a widget may lie beyond the visible part.
bool insideScrollArea(const QWidget* w, const QWidget* window)
{
    // Only parents below the window are searched, so a form whose scrolled content reaches past
    // the visible part is not reported as lying outside.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    }
    return false;
}

// Each parameter pairs one form case with one language code.
class FormFit : public ::testing::TestWithParam<std::tuple<FormCase, std::string>>
{
protected:
    void checkWindow(QWidget* window)
    {
        // Only the question and notice forms may have an empty caption; for any other form the
        // ASSERT stops the check at once.
        ASSERT_FALSE(window->windowTitle().trimmed().isEmpty() &&
                     !qobject_cast<TFormQues*>(window) && !qobject_cast<TFormNoticeList*>(window))
            << "no caption";
        QFont bold = window->font();
        bold.setBold(true);
        // The caption is measured in bold because title bars often draw it that way; a 300 px
        // caption needs a window at least 400 px wide.
        const int title = QFontMetrics(bold).horizontalAdvance(window->windowTitle());
        EXPECT_LE(title + kTitleBarChrome, window->width())
            << "caption \"" << window->windowTitle().toStdString() << "\"";

        const QRect inside = window->rect();
        // Hidden widgets, separate windows and Qt's internal "qt_" widgets are skipped. Widgets
        // inside a scroll area skip only the position check, not the text check.
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // Qt's own parts (such as the menu bar's extension button) have names of Qt's.
            if (!w->isVisibleTo(window) || w->isWindow() ||
                w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            if (!insideScrollArea(w, window)) {
                // The widget's rectangle in window coordinates, so nesting depth does not matter.
                const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
                EXPECT_TRUE(inside.contains(r))
                    << w->objectName().toStdString() << " at " << r.x() << "," << r.y() << " "
                    << r.width() << "x" << r.height() << " lies outside the window "
                    << inside.width() << "x" << inside.height();
            }
            checkText(w);
        }
        // Only main windows have a menu bar to check.
        if (auto* main = qobject_cast<QMainWindow*>(window))
            checkMenuBar(main->menuBar());
    }

    static void checkText(QWidget* w)
    {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Word-wrapped labels are skipped because they break their text to fit their width.
            if (label->text().isEmpty() || label->wordWrap())
                return;
            EXPECT_LE(labelNeeds(label), label->contentsRect().width())
                << describe(label, label->text()).toStdString();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // Buttons placed on a header view are skipped; the header's section texts are checked
            // in the header branch.
            if (qobject_cast<const QHeaderView*>(button->parentWidget()))
                return;
            EXPECT_FALSE(button->text().trimmed().isEmpty())
                << button->objectName().toStdString() << ": a button without text";
            EXPECT_LE(buttonNeeds(button), button->width())
                << describe(button, button->text()).toStdString();
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            EXPECT_FALSE(group->title().trimmed().isEmpty()) << group->objectName().toStdString();
            QFont bold = group->font();
            bold.setBold(true); // some styles draw the title in bold
            QStyleOptionGroupBox opt;
            opt.initFrom(group);
            // A checkable group's title is preceded by its indicator and 6 px; 16 px more allows
            // for the title's side margins.
            const int indicator =
                group->isCheckable()
                    ? group->style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, group) + 6
                    : 0;
            EXPECT_LE(QFontMetrics(bold).horizontalAdvance(group->title()) + indicator + 16,
                      group->width())
                << describe(group, group->title()).toStdString();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Editable combo boxes are skipped, since their shown text is whatever the user types.
            if (combo->isEditable())
                return;
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            // The edit field is taken from the style with the combo's own rectangle, so the
            // drop-down arrow is already excluded; every item must fit that field.
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                               QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i)
                EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(i)), field.width())
                    << describe(combo, combo->itemText(i)).toStdString();
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            // Only horizontal headers with a model have column titles to check.
            if (header->orientation() != Qt::Horizontal || !header->model())
                return;
            // A header margin of 4 px on each side means a 70 px title needs a section of at least
            // 78 px.
            const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin);
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i))
                    continue;
                const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
                EXPECT_LE(header->fontMetrics().horizontalAdvance(text) + margin,
                          header->sectionSize(i))
                    << describe(header, text).toStdString();
            }
        }
    }

    // Every menu's caption is there, and the menu bar holds them all without folding
    // some into its extension button.
    static void checkMenuBar(QMenuBar* bar)
    {
        // Named, non-separator actions must carry a text; unnamed actions are created by Qt or the
        // menu bar itself.
        for (QAction* a : bar->findChildren<QAction*>()) {
            if (!a->isSeparator() && !a->objectName().isEmpty()) {
                EXPECT_FALSE(a->text().trimmed().isEmpty()) << a->objectName().toStdString();
            }
        }
        // A menu whose geometry ends past the bar's width would have been folded into the
        // extension button.
        for (QAction* a : bar->actions())
            EXPECT_LE(bar->actionGeometry(a).right(), bar->width())
                << "menu \"" << a->text().toStdString() << "\" beyond the menu bar";
    }
};

TEST_P(FormFit, TextsAreWholeAndWidgetsInsideTheWindow)
{
    const auto& [form, code] = GetParam();
    // The language object is declared first, so it is destroyed last, after the window and the
    // Surroundings it uses.
    Language language(QString::fromStdString(code));
    ASSERT_TRUE(language.loaded()) << "Qt's translation for " << code;

    Surroundings s;
    ASSERT_TRUE(s.program.isValid());
    // The window is created after Surroundings and destroyed before it, so the form never outlives
    // the link, record or book it was given.
    const std::unique_ptr<QWidget> window = form.open(s);
    ASSERT_NE(window, nullptr);
    // Pending events are processed so layout and show complete before sizes are measured.
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->isVisible());
    checkWindow(window.get());
}

// Every form is crossed with both languages (19 × 2 = 38 cases), each named like "MainWindow_uk".
INSTANTIATE_TEST_SUITE_P(EveryForm, FormFit,
                         ::testing::Combine(::testing::ValuesIn(kForms),
                                            ::testing::ValuesIn(kLanguages)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param);
                         });

// The all-parameters form fits a 1024×768 screen, task bar and title bar included: it may
// shrink that far, and it opens no larger than its screen, all three groups in sight where
// the screen is wide enough.
TEST(AllParametersForm, FitsASmallScreen)
{
    Surroundings s;
    TFormAll_Param form(s.link);
    form.show();
    QCoreApplication::processEvents();
    // 700 px of height leaves room on a 768 px screen for the task bar and the title bar.
    EXPECT_LE(form.minimumSizeHint().width(), 1024);
    EXPECT_LE(form.minimumSizeHint().height(), 700);
    EXPECT_LE(form.minimumWidth(), 1024);
    EXPECT_LE(form.minimumHeight(), 700);

    // The available geometry already excludes the task bar.
    const QRect screen = form.screen()->availableGeometry();
    EXPECT_LE(form.width(), screen.width());
    EXPECT_LE(form.height(), screen.height());
    // On a screen of at least 1200×560 the form opens at exactly 1180×496; on smaller screens it
    // only has to stay within 1180 px of width.
    if (screen.width() >= 1200 && screen.height() >= 560) {
        EXPECT_EQ(form.size(), QSize(1180, 496));
    } else {
        EXPECT_LE(form.width(), 1180);
    }
    // The scroll area is found by object name and must be visible, so the form's contents can
    // still be reached when it shrinks.
    EXPECT_TRUE(form.findChild<QWidget*>(QStringLiteral("ScrollArea"))->isVisible());
}

} // namespace
