#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/scheme.h"

#include <QString>

namespace varnel {

/// The code scheme with the diff viewer's colours added: accepted wherever a
/// QCodeScheme is, so each editor of the viewer paints with the inherited colours
/// and the diff painting reads the six below from the same record.
///
/// Immutable like its base. A diff scheme equals only another diff scheme whose
/// every field, inherited ones included, is equal.
class VARNEL_EXPORT QCodeDiffScheme : public QCodeScheme
{
public:
    /// The six diff colours, for designated initializers; an omitted one is empty,
    /// which gives an invalid QColor.
    struct DiffColors
    {
        QString addedBackground = QStringLiteral("");
        QString addedText = QStringLiteral("");
        QString deletedBackground = QStringLiteral("");
        QString deletedText = QStringLiteral("");
        QString modifiedBackground = QStringLiteral("");
        QString modifiedText = QStringLiteral("");

        bool operator==(const DiffColors &other) const = default;
    };

    QCodeDiffScheme() = default;
    /// `QCodeDiffScheme({.backgroundColor = "#202020"}, {.addedBackground = "#262ea043"})`;
    /// omitted inherited fields follow QCodeScheme's own defaults.
    QCodeDiffScheme(Colors colors, DiffColors diffColors);
    /// The inherited fields only; the diff colours are empty.
    explicit QCodeDiffScheme(Colors colors);
    ~QCodeDiffScheme() override;

    QCodeDiffScheme(const QCodeDiffScheme &) = default;
    QCodeDiffScheme &operator=(const QCodeDiffScheme &) = delete;

    const DiffColors &diffColors() const { return _diffColors; }

    /// The lines of an Addition block.
    const QString &addedBackground() const { return _diffColors.addedBackground; }
    const QString &addedText() const { return _diffColors.addedText; }
    /// The lines of a Deletion block.
    const QString &deletedBackground() const { return _diffColors.deletedBackground; }
    const QString &deletedText() const { return _diffColors.deletedText; }
    /// The lines of a Modification block.
    const QString &modifiedBackground() const { return _diffColors.modifiedBackground; }
    const QString &modifiedText() const { return _diffColors.modifiedText; }

    QList<std::pair<QString, QString>> fields() const override;
    std::unique_ptr<QCodeScheme> clone() const override;

protected:
    bool equals(const QCodeScheme &other) const override;

private:
    DiffColors _diffColors;
};

/// The light and the dark preset, each built from the code scheme's preset of the
/// same name.
VARNEL_EXPORT const QCodeDiffScheme &diffCodeLightScheme();
VARNEL_EXPORT const QCodeDiffScheme &diffCodeDarkScheme();

inline const QCodeDiffScheme &Q_DIFF_CODE_LIGHT = diffCodeLightScheme();
inline const QCodeDiffScheme &Q_DIFF_CODE_DARK = diffCodeDarkScheme();

} // namespace varnel
