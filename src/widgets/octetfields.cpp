#include "widgets/octetfields.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace
{

constexpr int kOctetDigits = 3;
constexpr int kAddressLength = 15; // "255.255.255.255"

// The characters that end an octet: the dot, and the comma the numeric keypad gives in a
// Ukrainian layout.
bool isOctetEnd(const QString& text)
{
    return text == QStringLiteral(".") || text == QStringLiteral(",");
}

class OctetGroup : public QObject
{
public:
    OctetGroup(const std::array<QLineEdit*, 4>& fields, QObject* parent)
        : QObject(parent), fields_(fields)
    {
        for (int i = 0; i < 4; ++i) {
            QLineEdit* field = fields_[size_t(i)];
            field->setMaxLength(kAddressLength);
            field->installEventFilter(this);
            connect(field, &QLineEdit::textEdited, this,
                    [this, i](const QString& text) { spread(i, text); });
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int i = indexOf(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (i < 0 || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        QLineEdit* field = fields_[size_t(i)];
        const QString text = key->text();
        if (isOctetEnd(text)) {
            if (!field->text().isEmpty())
                moveTo(i + 1);
            return true;
        }
        const bool digit = text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9';
        if (!digit || field->hasSelectedText() || field->text().size() < kOctetDigits)
            return false;
        // A full field: the digit starts the next octet; where there is none, or the cursor
        // stands inside the field, it is dropped as a full field drops it.
        if (i < 3 && field->cursorPosition() == field->text().size()) {
            QLineEdit* next = fields_[size_t(i + 1)];
            next->setText(text);
            moveTo(i + 1, false);
        }
        return true;
    }

private:
    int indexOf(const QObject* watched) const
    {
        for (int i = 0; i < 4; ++i) {
            if (fields_[size_t(i)] == watched)
                return i;
        }
        return -1;
    }

    // Focuses field i (when there is one), its text selected to be typed over or the cursor
    // after it.
    void moveTo(int i, bool select = true)
    {
        if (i > 3)
            return;
        QLineEdit* field = fields_[size_t(i)];
        field->setFocus();
        if (select)
            field->selectAll();
        else
            field->end(false);
    }

    // Text with dots edited into field i: a whole address of four parts fills the four fields,
    // fewer parts fill field i and those after it. The cursor goes to the last field filled.
    void spread(int i, const QString& edited)
    {
        static const QRegularExpression kOctetEnds(QStringLiteral("[.,]"));
        const QString text = edited.trimmed();
        if (!text.contains(kOctetEnds))
            return;
        const QStringList parts = text.split(kOctetEnds);
        const int first = parts.size() == 4 ? 0 : i;
        int last = first;
        for (int k = 0; k < parts.size() && first + k < 4; ++k) {
            last = first + k;
            fields_[size_t(last)]->setText(parts[k].trimmed());
        }
        moveTo(last, false);
    }

    std::array<QLineEdit*, 4> fields_;
};

} // namespace

void JoinOctetFields(const std::array<QLineEdit*, 4>& fields)
{
    new OctetGroup(fields, fields[0]);
}
