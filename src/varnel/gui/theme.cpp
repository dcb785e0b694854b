#include "varnel/gui/theme.h"

#include <QCoreApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>

namespace varnel {

namespace {

// Drawn on a 16 x 16 grid; %1 is the stroke colour.
const char *const CHECKED_SVG
    = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
      R"(<path d="M3.5 8.5 L6.5 11.5 L12.5 4.5" fill="none" stroke="%1" )"
      R"(stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/></svg>)";

const char *const CHEVRON_RIGHT_SVG
    = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
      R"(<path d="M6 3.5 L10.5 8 L6 12.5" fill="none" stroke="%1" )"
      R"(stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/></svg>)";

// Renders the SVG anew at every requested size, so icons stay sharp at any scale.
class SvgIconEngine : public QIconEngine
{
public:
    explicit SvgIconEngine(const QByteArray &svg)
        : _svg(svg)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QSvgRenderer renderer(_svg);
        painter->save();
        if (mode == QIcon::Disabled)
            painter->setOpacity(painter->opacity() * 0.4);
        renderer.render(painter, QRectF(rect));
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        if (size.isEmpty())
            return pixmap;
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new SvgIconEngine(_svg); }
    QString key() const override { return QStringLiteral("varnel-svg"); }

private:
    QByteArray _svg;
};

} // namespace

QThemePalette QThemePalette::light()
{
    return {
        QStringLiteral("#FFFFFF"), QStringLiteral("#F7F7F8"), QStringLiteral("#EEEEF0"),
        QStringLiteral("#E2E2E6"), QStringLiteral("#D0D0D6"), QStringLiteral("#B8B8C0"),
        QStringLiteral("#1E1E22"), QStringLiteral("#4A4A52"), QStringLiteral("#7A7A84"),
        QStringLiteral("#A8A8B0"), QStringLiteral("#E6F0FC"), QStringLiteral("#C7DDF7"),
        QStringLiteral("#2F7BD9"),
    };
}

QThemePalette QThemePalette::dark()
{
    return {
        QStringLiteral("#2B2D30"), QStringLiteral("#323438"), QStringLiteral("#393B40"),
        QStringLiteral("#43454A"), QStringLiteral("#4E5157"), QStringLiteral("#5E6167"),
        QStringLiteral("#DFE1E5"), QStringLiteral("#B4B8BF"), QStringLiteral("#868A91"),
        QStringLiteral("#6F737A"), QStringLiteral("#2D3A4C"), QStringLiteral("#34547C"),
        QStringLiteral("#4A8FE0"),
    };
}

QTheme::QTheme(QObject *parent)
    : QObject(parent)
{ }

QTheme *QTheme::instance()
{
    static QPointer<QTheme> theme;
    if (!theme)
        theme = new QTheme(QCoreApplication::instance());
    return theme;
}

QThemePalette QTheme::palette() const
{
    return _dark ? QThemePalette::dark() : QThemePalette::light();
}

bool QTheme::isDark() const
{
    return _dark;
}

void QTheme::setDark(bool dark)
{
    if (_dark == dark)
        return;
    _dark = dark;
    Q_EMIT changed();
}

QIcon QTheme::icon(const QString &name) const
{
    const char *svg = nullptr;
    if (name == QLatin1String("checked"))
        svg = CHECKED_SVG;
    else if (name == QLatin1String("chevronRight"))
        svg = CHEVRON_RIGHT_SVG;
    if (!svg)
        return QIcon();
    const QString text = QString::fromLatin1(svg).arg(palette().COLOR_TEXT_1);
    return QIcon(new SvgIconEngine(text.toUtf8()));
}

} // namespace varnel
