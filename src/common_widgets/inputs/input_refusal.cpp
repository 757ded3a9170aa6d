/*
 * Stores a refusal sentence as a dynamic property on the widget itself, so any control can refuse
 * without a common base class, and finds the first one by searching the tree.
 */
#include "common_widgets/inputs/input_refusal.h"

#include <QVariant>
#include <QWidget>

namespace kalvo::input_refusal {

namespace {

constexpr const char* kProperty = "kalvoInputRefusal";

QString sentenceOf(const QWidget* control) { return control->property(kProperty).toString(); }

}  // namespace

void set(QWidget* control, const QString& sentence) {
    if (!control) return;
    // An invalid QVariant removes the dynamic property altogether.
    control->setProperty(kProperty, sentence.isEmpty() ? QVariant() : QVariant(sentence));
}

QString firstIn(const QWidget* root) {
    if (!root) return QString();
    if (QString own = sentenceOf(root); !own.isEmpty()) return own;
    // The search covers all descendants and does not look at visibility, so a hidden control can
    // refuse too.
    for (const QWidget* control : root->findChildren<QWidget*>()) {
        if (QString sentence = sentenceOf(control); !sentence.isEmpty()) return sentence;
    }
    return QString();
}

}  // namespace kalvo::input_refusal
