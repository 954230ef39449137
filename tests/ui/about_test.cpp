// The about box: the picture fills it, the credits and the button lie on the picture, and
// the credits name the team and where to get support.

#include "app/about.h"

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

} // namespace
