// The four fields of an address entered as one: the dot, a fourth digit and a pasted address.

#include "widgets/octetfields.h"
#include "widgets/suplfunc.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace
{

// Four octet fields joined as the forms join theirs, behind their key filter.
class OctetFieldsTest : public ::testing::Test
{
protected:
    // Four fields in a horizontal layout, each with the integer key filter, then joined; the
    // window is shown so focus can be given and moved, and the focus starts in the first field.
    OctetFieldsTest()
    {
        auto* layout = new QHBoxLayout(&window);
        for (QLineEdit*& field : fields) {
            field = new QLineEdit(&window);
            layout->addWidget(field);
            // The filter goes on before the fields are joined, and letters and '-' are still
            // dropped afterwards.
            InstallIntKeyFilter(field);
        }
        JoinOctetFields(fields);
        window.show();
        fields[0]->setFocus();
    }

    // Keys typed where the focus is, as the operator's keyboard would send them.
    void type(const QString& keys)
    {
        // Each character is sent as a key press with its text and no key code, always to the
        // widget that has focus now, since a dot or a fourth digit moves the focus.
        for (QChar c : keys) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(window.focusWidget(), &e);
        }
    }

    QStringList texts() const
    {
        QStringList out;
        for (const QLineEdit* field : fields)
            out << field->text();
        return out;
    }

    int focused() const
    {
        // Index 0 to 3 of the focused field, or 4 when the focus is on none of them.
        return int(std::find(fields.begin(), fields.end(), window.focusWidget()) - fields.begin());
    }

    QWidget window;
    std::array<QLineEdit*, 4> fields{};
};

TEST_F(OctetFieldsTest, TypedKeys)
{
    const struct {
        const char* name;
        QString keys;
        QStringList texts;
        int focus;
    } cases[] = {
        {"DotsMoveOn", "192.168.1.20", {"192", "168", "1", "20"}, 3},
        {"KeypadCommaMovesOn", "10,0,0,1", {"10", "0", "0", "1"}, 3},
        {"FourthDigitStartsTheNextOctet", "1921681", {"192", "168", "1", ""}, 2},
        {"DotInAnEmptyFieldStays", ".5", {"5", "", "", ""}, 0},
        {"LastFieldFullDropsTheDigit", "2552552552559", {"255", "255", "255", "255"}, 3},
        {"DotAfterAFullFieldIsNotAnEmptyOctet", "192.1", {"192", "1", "", ""}, 1},
        {"OtherKeysStillFiltered", "1x2-3", {"123", "", "", ""}, 0},
    };
    // "1921681": 1, 9, 2 fill the first field; the fourth digit 1 starts the second, then 6, 8
    // give "168"; the last 1 starts the third, where the focus stays.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty fields with the focus in the first.
        for (QLineEdit* field : fields)
            field->clear();
        fields[0]->setFocus();
        type(c.keys);
        EXPECT_EQ(texts(), c.texts);
        EXPECT_EQ(focused(), c.focus);
    }
}

// A full field whose text is selected is typed over; the digits do not go on to the next.
TEST_F(OctetFieldsTest, TypingOverASelectedFieldReplacesIt)
{
    // The four fields filled, then the second field's whole text selected.
    type("10.20.30.40");
    fields[1]->setFocus();
    fields[1]->selectAll();
    type("250");
    EXPECT_EQ(texts(), QStringList({"10", "250", "30", "40"}));
}

TEST_F(OctetFieldsTest, PastedAddressSpreads)
{
    const struct {
        const char* name;
        int into;
        QString pasted;
        QStringList texts;
    } cases[] = {
        {"WholeIntoTheFirst", 0, " 192.168.1.20 ", {"192", "168", "1", "20"}},
        {"WholeIntoALaterField", 2, "10.0.0.1", {"10", "0", "0", "1"}},
        {"PartFromTheFieldOn", 2, "1.20", {"a", "b", "1", "20"}},
        {"NumberWithoutDotsStaysForTheRangeCheck", 0, "1234", {"1234", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Known texts first, so it shows which fields a paste leaves alone.
        const QStringList before{"a", "b", "c", "d"};
        for (int i = 0; i < 4; ++i)
            fields[size_t(i)]->setText(before[i]);
        fields[size_t(c.into)]->setFocus();
        // The field's text is selected, so the paste replaces it instead of adding to it.
        fields[size_t(c.into)]->selectAll();
        QGuiApplication::clipboard()->setText(c.pasted);
        fields[size_t(c.into)]->paste();
        EXPECT_EQ(texts(), c.texts);
    }
}

} // namespace
