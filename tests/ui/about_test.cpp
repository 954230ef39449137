// The about box: the picture fills it, the credits and the button lie on the picture, and
// the credits name the team and where to get support.

#include "app/about.h"
#include "config/program.h"

#include <QDir>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{

QRect inPanel(const QWidget* w, const QWidget* panel)
{
    return QRect(w->mapTo(panel, QPoint(0, 0)), w->size());
}

TEST(AboutBox, ThePictureFillsTheBoxUnderTheCreditsAndTheButton)
{
    TFormAbout about;
    about.show();
    const QWidget* panel = about.findChild<QWidget*>("Panel1");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), about.rect());

    const auto* picture = about.findChild<QLabel*>("Image1");
    ASSERT_NE(picture, nullptr);
    // No band to the right of the picture nor empty area below it: only the frame's margin.
    const QRect area = inPanel(picture, panel);
    EXPECT_EQ(area, about.rect().adjusted(4, 4, -4, -4));
    EXPECT_EQ(picture->pixmap().size(), area.size()) << "the picture is drawn at full size";

    auto* close = about.findChild<QPushButton*>("BitBtn1");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Гаразд");
    EXPECT_FALSE(close->icon().isNull());
    EXPECT_TRUE(area.contains(inPanel(close, panel)));

    // The rows lie on the picture, one under the other, with room for one row more below.
    QRect rows;
    QStringList credits;
    for (int i = 1;
         const QWidget* row = about.findChild<QWidget*>(QStringLiteral("Credit%1").arg(i)); ++i) {
        rows |= inPanel(row, panel);
        QStringList texts;
        for (const QLabel* label : row->findChildren<QLabel*>())
            texts << label->text();
        credits << texts.join(": ");
    }
    EXPECT_EQ(credits.size(), 9);
    EXPECT_TRUE(area.contains(rows));
    EXPECT_LE(rows.bottom() + 26, inPanel(close, panel).top()) << "room for one more row";

    EXPECT_TRUE(credits.contains("Пристрій: QEL_2 (CH9121), версія 39"))
        << "the served version, from its constant";
    EXPECT_TRUE(credits.contains("Автор програми: Команда qel2_serv"));
    EXPECT_TRUE(credits.contains("Підтримка: https://qel2.example/qel2_serv/issues"));
    EXPECT_FALSE(credits.join('\n').contains("README:") || credits.join('\n').contains("див."))
        << credits.join('\n').toStdString();

    close->click();
    EXPECT_FALSE(about.isVisible());
}

// The row of the .cnf files names the folder the program uses: the home directory as "~", and
// a path wider than the row shortened in its middle, whole in the row's tool tip.
TEST(AboutBox, TheFilesRowNamesTheFolderOfTheCnfFiles)
{
    const QString home = QDir::homePath();
    const QString deep = QStringLiteral("/srv/") + QStringLiteral("station-archive/").repeated(8) +
                         QStringLiteral("CONFIG");
    struct Case {
        QString dir;
        QString shown; // empty: shortened
    } cases[] = {
        {home + QStringLiteral("/Documents/QEL_2"), QStringLiteral("~/Documents/QEL_2")},
        {QStringLiteral("/opt/qel2/CONFIG"), QStringLiteral("/opt/qel2/CONFIG")},
        {deep, QString()},
    };
    const ProgramValues saved = Program();
    for (const Case& c : cases) {
        Program().configDir = c.dir;
        TFormAbout about;
        const QWidget* row = about.findChild<QWidget*>(QStringLiteral("Credit7"));
        ASSERT_NE(row, nullptr);
        const QList<QLabel*> labels = row->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2);
        EXPECT_EQ(labels[0]->text(), QStringLiteral("Файли .cnf"));
        const QLabel* text = labels[1];
        EXPECT_EQ(text->toolTip(), c.dir);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(text->text(), c.shown);
        } else {
            EXPECT_TRUE(text->text().contains(QChar(0x2026))) << text->text().toStdString();
            EXPECT_TRUE(text->text().endsWith(QStringLiteral("CONFIG")));
            EXPECT_LE(QFontMetrics(text->font()).horizontalAdvance(text->text()),
                      row->width() - 170)
                << "within the row beside its role";
        }
    }
    Program() = saved;
}

} // namespace
