/*
 * Builds a gallery page with two tab widgets side by side, between which tabs can be dragged.
 * makeTabs() creates both in the same way and ties each one's signals to handlers that know the
 * widget and its name, and these report to one status label. The host side owns the pages inside
 * the tabs, so closing a tab also deletes its page here. A theme change rebuilds the page's style
 * sheet and brings the dark-theme check box into line.
 */
#include "pages.h"

#include "varnel/gui/theme.h"
#include "varnel/widgets/folimark.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/stylehelpers.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace varnel;

namespace {

// The host's look for the tab widgets, in the theme's colours.
QString pageStyleSheet()
{
    const QThemePalette p = QTheme::instance()->palette();
    const QString bar = styleSheetClassName(&QTabBarEx::staticMetaObject);
    const QString tab = styleSheetClassName(&Tab::staticMetaObject);
    const QString strip = styleSheetClassName(&TabStrip::staticMetaObject);
    // The first arg() call fills %1 to %9 in one pass and leaves %10 standing. The second call
    // replaces the lowest marker still present, which is then %10. The accent colour for %9 is
    // fixed and does not follow the theme.
    return QStringLiteral("#tabs-page { background: %1; }"
                          "#tabs-page QLabel { color: %2; }"
                          "#tabs-page QLabel[role=\"heading\"] { color: %3; font-weight: bold; }"
                          "%4 { border: none; background: %5; }"
                          "%6 { background: %5; }"
                          "%4 %7 { background: %5; border: none; border-right: 1px solid %8;"
                          " selection-background-color: %9; }"
                          "%4 %7:hover { background: %10; }"
                          "%4 #place-holder { background: %10; }"
                          "#stack-widget { background: %1; border: 1px solid %8; }"
                          "#corner-widget { background: %5; }"
                          "QPlainTextEdit { background: %1; color: %2; border: none; }"
                          "QToolButton { border: none; border-radius: 4px; padding: 2px; color: %2; }"
                          "QToolButton:hover { background: %10; }"
                          "QCheckBox { color: %2; }")
        .arg(p.COLOR_BACKGROUND_1, p.COLOR_TEXT_1, p.COLOR_TEXT_3, bar, p.COLOR_BACKGROUND_2, strip, tab,
             p.COLOR_BACKGROUND_4, QStringLiteral("#3b82f6"))
        .arg(p.COLOR_BACKGROUND_3);
}

// Sets the property that the QLabel[role="heading"] selector looks for, before a sheet is applied.
QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setProperty("role", QStringLiteral("heading"));
    return label;
}

QWidget *notePage(const QString &text)
{
    auto *page = new QPlainTextEdit;
    page->setPlainText(text);
    return page;
}

// Uses lambdas throughout, so it needs neither Q_OBJECT nor slots.
class FolimarkPage : public QWidget
{
public:
    FolimarkPage()
    {
        // The "#tabs-page" rules find the page by this name.
        setObjectName(QStringLiteral("tabs-page"));
        setAttribute(Qt::WA_StyledBackground);
        // Created ahead of the tab widgets, because their handlers write to it through report().
        _status = new QLabel(QStringLiteral("Click, close, reorder or drag a tab."));

        _left = makeTabs(QStringLiteral("Left"),
                         {{QStringLiteral("History"), QStringLiteral("history")},
                          {QStringLiteral("Clipboard"), QStringLiteral("paste")},
                          {QStringLiteral("Notes"), QStringLiteral("informationDialog")}});
        _right = makeTabs(QStringLiteral("Right"),
                          {{QStringLiteral("Warnings"), QStringLiteral("warningDialog")},
                           {QStringLiteral("Questions"), QStringLiteral("questionDialog")}});
        // The right one keeps its tabs: only the left one's close buttons show.
        _right->setTabsClosable(false);

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(Q_MARGIN_LARGE, Q_MARGIN_LARGE, Q_MARGIN_LARGE, Q_MARGIN_LARGE);
        layout->setSpacing(Q_SPACING_LARGE);
        layout->addLayout(themeRow());
        layout->addWidget(heading(QStringLiteral("Two tab widgets")));
        auto *help
            = new QLabel(QStringLiteral("Drag a tab sideways to reorder it; drag it down and over the "
                                        "other row to move it there, page and all. Tab icons are theme "
                                        "icons and switch with the theme; \"+\" adds a tab."));
        help->setWordWrap(true);
        layout->addWidget(help);
        auto *row = new QHBoxLayout;
        row->setSpacing(Q_SPACING_LARGE);
        row->addWidget(_left, 1);
        row->addWidget(_right, 1);
        layout->addLayout(row, 1);
        layout->addWidget(_status);

        // This connection does not look at NOSTYLE, so a page started unstyled takes the sheet at
        // the next theme change.
        connect(QTheme::instance(), &QTheme::changed, this, [this] { setStyleSheet(pageStyleSheet()); });
        // A non-empty NOSTYLE in the environment leaves the page in its plain look at start; unset
        // and empty both mean styled.
        if (qEnvironmentVariableIsEmpty("NOSTYLE"))
            setStyleSheet(pageStyleSheet());
    }

private:
    // Takes pairs of tab text and theme icon name. The signals are connected after the first tabs
    // are in, so filling the widget reports nothing. The handlers belong to the widget, not to a
    // tab: a tab dragged across is reported under its new widget's name, though its page text
    // still names the first one.
    QFolimark *makeTabs(const QString &name, const QList<QPair<QString, QString>> &tabs)
    {
        auto *folimark = new QFolimark;
        for (const auto &[text, icon] : tabs) {
            // The QIcon stays empty because the icon is given by name in the last argument, which
            // lets it follow the theme.
            folimark->addTab(notePage(QStringLiteral("%1: the page of the tab \"%2\".").arg(name, text)),
                             text, QIcon(), icon);
            // The tab just appended is the last one, hence count() - 1. The first tab on the left
            // gets "History (Left)".
            folimark->setTabToolTip(folimark->count() - 1, QStringLiteral("%1 (%2)").arg(text, name));
        }

        auto *add = new QGadgetkey(QStringLiteral("+"), QIcon(), QStringLiteral("Add a tab"), false, false,
                                   [this, folimark, name] {
                                       // Both widgets draw on the same counter, so a number is not
                                       // used twice on the page: "+" on the left gives "New 1",
                                       // then "+" on the right gives "New 2". Closing a tab does
                                       // not free its number.
                                       const QString text = QStringLiteral("New %1").arg(++_added);
                                       folimark->addTab(notePage(name + QStringLiteral(": ") + text), text);
                                       folimark->setCurrentIndex(folimark->count() - 1);
                                   });
        add->setToolButtonStyle(Qt::ToolButtonTextOnly);
        folimark->setCornerWidget(add);

        connect(folimark, &QFolimark::tabCloseRequested, this, [this, folimark, name](int index) {
            // Page and text are fetched before the removal, because the index means something else
            // afterwards: with History, Clipboard and Notes, removing index 0 puts Clipboard
            // there.
            QWidget *page = folimark->widget(index);
            const QString text = folimark->tabText(index);
            folimark->removeTab(index);
            // The pages are the host's: the widget never deletes one.
            delete page;
            // Reported last, so the status line ends on the closed tab even if the removal has
            // just announced a new current one.
            report(QStringLiteral("%1: closed \"%2\"").arg(name, text));
        });
        connect(folimark, &QFolimark::currentChanged, this, [this, folimark, name](int index) {
            // A negative index means that no tab is left to be current, so the tab text is not
            // asked for in that case.
            report(index < 0 ? QStringLiteral("%1: no current tab").arg(name)
                             : QStringLiteral("%1: \"%2\" is current").arg(name, folimark->tabText(index)));
        });
        connect(folimark, &QFolimark::tabContextMenuRequested, this,
                [this, folimark, name](int index, QContextMenuEvent *) {
                    report(QStringLiteral("%1: context menu on \"%2\"").arg(name, folimark->tabText(index)));
                });
        return folimark;
    }

    QHBoxLayout *themeRow()
    {
        // `gallery --demo` ticks it.
        auto *dark = new QCheckBox(QStringLiteral("Dark theme"));
        dark->setObjectName(QStringLiteral("gallery-demo"));
        // Set before the connections are made, so showing the present state does not call
        // setDark().
        dark->setChecked(QTheme::instance()->isDark());
        // This and the next connection keep box and theme in step both ways. They do not chase
        // each other, because setChecked() emits toggled() only when the state really changes.
        connect(dark, &QCheckBox::toggled, this, [](bool on) { QTheme::instance()->setDark(on); });
        connect(QTheme::instance(), &QTheme::changed, dark,
                [dark] { dark->setChecked(QTheme::instance()->isDark()); });
        auto *row = new QHBoxLayout;
        row->addWidget(dark);
        row->addStretch(1);
        return row;
    }

    void report(const QString &text) { _status->setText(text); }

    QLabel *_status = nullptr;
    QFolimark *_left = nullptr;
    QFolimark *_right = nullptr;
    // Raised before use, so the first added tab is number 1.
    int _added = 0;
};

} // namespace

// Ownership passes to the caller, as the page is created without a parent.
QWidget *createFolimarkPage()
{
    return new FolimarkPage;
}
