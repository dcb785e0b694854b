/*
 * Builds horizontal and vertical separator lines from one shared geometry routine and colours them
 * through one style sheet helper. Each constructor sizes the line, subscribes to theme changes and
 * then calls its slot once, because the signal only announces later changes. First colouring and
 * theme switches thus take the same path.
 */
#include "varnel/widgets/fenceline.h"

#include "varnel/gui/theme.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/sheetfont_p.h"

namespace varnel {

namespace {

// Carries `width` or `height` as one `length`, measured along the line. The constructors fill it
// by position, so a reordered field changes what they pass.
struct LineArguments
{
    Qt::Orientation orientation;
    int lineWidth;
    bool fixed;
    int length;
    QString objectName;
};

// Everything but the theme connection, which needs the concrete class's slot.
void setUpLine(QFrame *line, const LineArguments &a)
{
    if (!a.objectName.isEmpty())
        line->setObjectName(a.objectName);
    if (a.orientation == Qt::Horizontal) {
        line->setFixedHeight(a.lineWidth);
        if (a.fixed)
            line->setFixedWidth(a.length);
        line->setContentsMargins(Q_MARGIN_MEDIUM, 0, Q_MARGIN_MEDIUM, 0);
        // Without a fixed length, the layout may stretch or shrink the line along its direction
        // but not its thickness.
        line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        line->setFrameShape(QFrame::HLine);
    } else {
        line->setFixedWidth(a.lineWidth);
        if (a.fixed)
            line->setFixedHeight(a.length);
        line->setContentsMargins(0, Q_MARGIN_MEDIUM, 0, Q_MARGIN_MEDIUM);
        line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        line->setFrameShape(QFrame::VLine);
    }
    line->setFrameShadow(QFrame::Plain);
}

// The palette is read afresh each time: nothing is cached between theme changes.
void applyLineStyleSheet(QFrame *line)
{
    line->setStyleSheet(QStringLiteral("background-color: ")
                        + QTheme::instance()->palette().COLOR_BACKGROUND_4 + QLatin1Char(';'));
    detail::followFontAsUnstyled(line);
}

} // namespace

QHLine::QHLine(QWidget *parent, int lineWidth, bool fixed, int width, const QString &objectName)
    : QFrame(parent)
{
    setUpLine(this, {Qt::Horizontal, lineWidth, fixed, width, objectName});
    // The line is the receiver, so Qt ends the connection when the line goes.
    connect(QTheme::instance(), &QTheme::changed, this, &QHLine::syncLivrey);
    syncLivrey();
}

QHLine::~QHLine() = default;

void QHLine::syncLivrey()
{
    applyLineStyleSheet(this);
}

QVLine::QVLine(QWidget *parent, int lineWidth, bool fixed, int height, const QString &objectName)
    : QFrame(parent)
{
    setUpLine(this, {Qt::Vertical, lineWidth, fixed, height, objectName});
    connect(QTheme::instance(), &QTheme::changed, this, &QVLine::syncLivrey);
    syncLivrey();
}

QVLine::~QVLine() = default;

void QVLine::syncLivrey()
{
    applyLineStyleSheet(this);
}

} // namespace varnel
