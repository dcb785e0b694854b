#pragma once

#include "varnel/global.h"
#include "varnel/widgets/pariscope/scheme.h"
#include "varnel/widgets/pariscope/varimodel.h"

#include <QColor>
#include <QList>
#include <QPainterPath>

class QPainter;

namespace varnel {

class QScrivane;

/// @{ The wave that stands for a folded stretch of unchanged lines.
/// Amplitude in pixels: the wave swings this far below and above its base line.
inline constexpr qreal WAVE_HEIGHT = 1.8;
/// Wavelength in pixels.
inline constexpr qreal WAVE_WIDTH = 10.0;
/// Width of the pen that draws a wave.
inline constexpr qreal WAVE_LINE_WIDTH = 1.2;
/// Colour of that pen, a mid grey.
inline const QString WAVE_COLOR = QStringLiteral("#a0a0a0");
/// Horizontal distance between two points of a wave.
inline constexpr qreal WAVE_STEP = 1.0;
/// @}

/// An open polyline waving about y = baseY from x = 0 to x = width, one point every
/// WAVE_STEP pixels, the end included; every point lies within WAVE_HEIGHT of baseY.
/// A negative width gives an empty path.
VARNEL_EXPORT QPainterPath createWavePath(qreal width, qreal baseY);

/// Draws a wave from x = 0 to panelWidth on the lower edge of the first block of
/// every folded region in view in editor. Sets the wave pen first, even when no wave
/// follows; y is in the editor's viewport coordinates.
VARNEL_EXPORT void paintWaveLines(QPainter &painter, const QScrivane &editor, int panelWidth);

/// Draws a line across 0 to panelWidth where an isolated addition (the base side,
/// isLeft) or deletion (the target side) has no lines on this side, in the colour of
/// the editor's diff scheme. Draws nothing and leaves the pen as it is under
/// QDiffHighlightMode::NONE, and nothing for a colour the editor's scheme lacks.
/// Neither function saves the painter: each leaves the last pen it set on it.
VARNEL_EXPORT void paintDividingLines(QPainter &painter, const QScrivane &editor, bool isLeft,
                                      const QList<QDiffBulk> &bulks, QDiffHighlightMode highlightMode,
                                      int panelWidth);

/// Internal: the colour of one diff field (a QCodeDiffScheme accessor) of scheme, or
/// an invalid colour when scheme is a plain code scheme or the field is empty or no
/// colour. The diff painters draw nothing where it is invalid, so a misconfigured
/// scheme never paints black.
VARNEL_EXPORT QColor diffSchemeColor(const QCodeScheme &scheme,
                                     const QString &(QCodeDiffScheme::*field)() const);

/// Internal: the background of the lines of a bulk of that type (addedBackground,
/// deletedBackground or modifiedBackground) in scheme, checked as diffSchemeColor().
VARNEL_EXPORT QColor diffBackgroundColor(const QCodeScheme &scheme, QDiffType type);

} // namespace varnel
