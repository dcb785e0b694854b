/*
 * Extends the code colour scheme with the diff colours and supplies a light and a dark preset. A
 * scheme's colours are set at construction; listing, copying and comparing each cover the
 * inherited part as well as the diff colours. Each preset takes its inherited colours from the
 * matching code preset and is shared by its callers.
 */
#include "varnel/widgets/pariscope/scheme.h"

namespace varnel {

QCodeDiffScheme::QCodeDiffScheme(Colors colors, DiffColors diffColors)
    : QCodeScheme(std::move(colors))
    , _diffColors(std::move(diffColors))
{ }

QCodeDiffScheme::QCodeDiffScheme(Colors colors)
    : QCodeDiffScheme(std::move(colors), DiffColors {})
{ }

QCodeDiffScheme::~QCodeDiffScheme() = default;

// Inherited fields come first, then the diff colours. A member added to DiffColors must be added
// here by hand, whereas equals() picks it up through the defaulted operator==.
QList<std::pair<QString, QString>> QCodeDiffScheme::fields() const
{
    QList<std::pair<QString, QString>> all = QCodeScheme::fields();
    const DiffColors &c = _diffColors;
    all.append({
        {QStringLiteral("addedBackground"), c.addedBackground},
        {QStringLiteral("addedText"), c.addedText},
        {QStringLiteral("deletedBackground"), c.deletedBackground},
        {QStringLiteral("deletedText"), c.deletedText},
        {QStringLiteral("modifiedBackground"), c.modifiedBackground},
        {QStringLiteral("modifiedText"), c.modifiedText},
    });
    return all;
}

std::unique_ptr<QCodeScheme> QCodeDiffScheme::clone() const
{
    // Naming the derived type keeps the diff colours when the copy is made through a QCodeScheme
    // reference.
    return std::make_unique<QCodeDiffScheme>(*this);
}

// Colours compare as strings, so "#FFF" and "#fff" count as different.
bool QCodeDiffScheme::equals(const QCodeScheme &other) const
{
    // The base checks the dynamic type first, so the cast holds.
    return QCodeScheme::equals(other)
        && static_cast<const QCodeDiffScheme &>(other)._diffColors == _diffColors;
}

// Built from the code presets through their functions: the preset references may
// not be bound yet while static objects are being initialised.
const QCodeDiffScheme &diffCodeLightScheme()
{
    // Built on the first call, and later calls return the same object. Eight-digit colours put
    // alpha first in QColor's notation: in "#66ff8182" alpha is 0x66, 102 of 255, or 40% opaque.
    static const QCodeDiffScheme scheme {codeLightScheme().colors(),
                                         {
                                             .addedBackground = QStringLiteral("#dafbe1"),
                                             .addedText = QStringLiteral("#aceebb"),
                                             .deletedBackground = QStringLiteral("#ffebe9"),
                                             .deletedText = QStringLiteral("#66ff8182"),
                                             .modifiedBackground = QStringLiteral("#ddf4ff"),
                                             .modifiedText = QStringLiteral("#a6d0f0"),
                                         }};
    return scheme;
}

const QCodeDiffScheme &diffCodeDarkScheme()
{
    // Designated initializers must follow the declaration order in DiffColors.
    static const QCodeDiffScheme scheme {codeDarkScheme().colors(),
                                         {
                                             .addedBackground = QStringLiteral("#262ea043"),
                                             .addedText = QStringLiteral("#662ea043"),
                                             .deletedBackground = QStringLiteral("#1af85149"),
                                             .deletedText = QStringLiteral("#66f85149"),
                                             .modifiedBackground = QStringLiteral("#1e2a3a"),
                                             .modifiedText = QStringLiteral("#2a4a6a"),
                                         }};
    return scheme;
}

} // namespace varnel
