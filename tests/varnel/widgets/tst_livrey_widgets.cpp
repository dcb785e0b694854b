// The application style sheet applied to live widgets: the colours it hands over
// through Qt properties arrive, the rules paint what they say, and no rule names a
// property that its widget lacks.

#include "varnel/gui/action.h"
#include "varnel/widgets/bubblepane.h"
#include "varnel/widgets/infobadge.h"
#include "varnel/widgets/livrey.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/scrollbar.h"
#include "varnel/widgets/scrollbarparts.h"
#include "varnel/widgets/statetooltip.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

using namespace varnel;
using namespace Qt::StringLiterals;

// Makes the widget a row looks at, inside `host`, which owns it.
using WidgetFactory = std::function<QWidget *(QWidget *host)>;
Q_DECLARE_METATYPE(WidgetFactory)

namespace {

Palette palette(const QString &name)
{
    return name == u"dark" ? Palette::dark() : Palette::light();
}

// Applies the sheet of that palette to the application, once per change of palette.
void applySheet(const QString &paletteName)
{
    static QString applied;
    if (applied == paletteName)
        return;
    applied = paletteName;
    qApp->setStyleSheet(QLivrey(QFontMetrics(QApplication::font()), palette(paletteName)).toString());
}

// A rounded menu owned by the host, still a pop-up window of its own.
QOrbilist *menu(QWidget *host, bool withRows = false)
{
    auto *orbilist = new QOrbilist;
    orbilist->setParent(host, orbilist->windowFlags());
    if (withRows) {
        auto *sub = new QOrbilist(u"More"_s);
        sub->setParent(host, sub->windowFlags());
        auto *action = new varnel::QAction(u"Copy"_s, host);
        action->setShortcut(QKeySequence(u"Ctrl+C"_s));
        orbilist->addSections({u"edit"_s, u"more"_s});
        orbilist->addAction(action, u"edit"_s);
        orbilist->addMenu(sub, u"more"_s);
    }
    return orbilist;
}

QWidget *menuList(QWidget *host)
{
    return menu(host)->findChild<MenuActionListWidget *>();
}

template<typename T> WidgetFactory make()
{
    return [](QWidget *host) { return new T(host); };
}

// Every rule of the sheet gets something to match: Qt's widgets in a main window
// with tool bars and a dock, and every widget class of the library.
void buildEverything(QWidget *host)
{
    auto *window = new QMainWindow(host);
    window->menuBar()->addMenu(u"File"_s);
    for (const char *name : {"left-tool-bar", "right-tool-bar", "top-tool-bar"}) {
        auto *bar = window->addToolBar(QString::fromLatin1(name));
        bar->setObjectName(QString::fromLatin1(name));
        bar->addAction(u"Run"_s)->setCheckable(true);
        bar->addWidget(new QLabel(u"Label"_s));
    }
    auto *dock = new QDockWidget(u"Dock"_s, window);
    dock->setWidget(new QTreeWidget);
    window->addDockWidget(Qt::LeftDockWidgetArea, dock);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    auto *splitter = new QSplitter;
    auto *plain = new QPlainTextEdit(u"text"_s);
    new QScrollDelegate(plain);
    splitter->addWidget(plain);
    splitter->addWidget(new QTextEdit);
    layout->addWidget(splitter);
    auto *tabs = new QTabWidget;
    tabs->addTab(new QListWidget, u"List"_s);
    tabs->addTab(new QTableWidget(3, 3), u"Table"_s);
    layout->addWidget(tabs);
    auto *stack = new QStackedWidget;
    stack->addWidget(new QGroupBox(u"Group"_s));
    layout->addWidget(stack);
    auto *combo = new QComboBox;
    combo->addItems({u"one"_s, u"two"_s});
    for (QWidget *widget : std::initializer_list<QWidget *> {
             new QPushButton(u"Push"_s), new QToolButton, new QCheckBox(u"Check"_s), new QLineEdit, combo,
             new QSpinBox, new QSlider(Qt::Horizontal), new QProgressBar, new QInfoBadge(u"3"_s),
             new QStateToolTip(u"Title"_s, u"Content"_s), new QScrollBarHandle, new QScrollBarGroove})
        layout->addWidget(widget);
    window->setCentralWidget(central);

    QOrbilist *rounded = menu(host, true);
    rounded->setCheckStateVisible(true);
    QBubblepane::create<QBubblepane>(host);
}

struct WarningTrap
{
    static inline QStringList caught;
    static inline QtMessageHandler previous = nullptr;

    WarningTrap()
    {
        caught.clear();
        previous = qInstallMessageHandler(&WarningTrap::handle);
    }
    ~WarningTrap() { qInstallMessageHandler(previous); }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message.contains(u"does not have a property named"_s)
            || message.contains(u"cannot design property"_s) || message.contains(u"Could not parse"_s))
            caught.append(message);
        else if (previous)
            previous(type, context, message);
    }
};

} // namespace

class TestLivreyWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase() { qApp->setStyleSheet(QString()); }

    void coloursReachTheirProperties_data()
    {
        QTest::addColumn<QString>("paletteName");
        QTest::addColumn<WidgetFactory>("make");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("expected");
        for (const QString &name : {u"light"_s, u"dark"_s}) {
            const Palette p = palette(name);
            auto row = [&name](const char *what) { return &QTest::addRow("%s: %s", qPrintable(name), what); };
            *row("menu list separator")
                << name << WidgetFactory(menuList) << "separatorColor"_ba << p.COLOR_BACKGROUND_6;
            *row("menu list shortcut")
                << name << WidgetFactory(menuList) << "shortcutTextColorEnabled"_ba << p.COLOR_TEXT_2;
            *row("menu list disabled shortcut")
                << name << WidgetFactory(menuList) << "shortcutTextColorDisabled"_ba << p.COLOR_BACKGROUND_5;
            *row("scroll-bar handle")
                << name << make<QScrollBarHandle>() << "handleColor"_ba << p.COLOR_BACKGROUND_4;
            *row("scroll-bar groove")
                << name << make<QScrollBarGroove>() << "grooveColor"_ba << p.COLOR_BACKGROUND_2;
            *row("badge information") << name << make<QInfoBadge>() << "informationColor"_ba << u"#8a8a8a"_s;
            *row("badge success") << name << make<QInfoBadge>() << "successColor"_ba << u"#0f7b0f"_s;
            *row("badge attention") << name << make<QInfoBadge>() << "attentionColor"_ba << p.COLOR_ACCENT_3;
            *row("badge warning") << name << make<QInfoBadge>() << "warningColor"_ba << u"#9d5e00"_s;
            *row("badge error") << name << make<QInfoBadge>() << "errorColor"_ba << u"#c42a1c"_s;
        }
    }

    void coloursReachTheirProperties()
    {
        QFETCH(QString, paletteName);
        QFETCH(WidgetFactory, make);
        QFETCH(QByteArray, property);
        QFETCH(QString, expected);
        applySheet(paletteName);
        QWidget host;
        QWidget *widget = make(&host);
        widget->ensurePolished();
        QCOMPARE(widget->property(property.constData()).value<QColor>(), QColor::fromString(expected));
    }

    void rulesPaintTheWidgets_data()
    {
        QTest::addColumn<QString>("paletteName");
        QTest::addColumn<WidgetFactory>("make");
        QTest::addColumn<QPoint>("at"); // negative coordinates count from the right or bottom edge
        QTest::addColumn<QString>("expected");
        const WidgetFactory splitterHandle = [](QWidget *host) {
            auto *splitter = new QSplitter(host);
            splitter->addWidget(new QWidget);
            splitter->addWidget(new QWidget);
            splitter->resize(200, 100);
            host->show(); // lays the handles out
            return splitter->handle(1);
        };
        const WidgetFactory checkedToolButton = [](QWidget *host) {
            auto *button = new QToolButton(host);
            button->setCheckable(true);
            button->setChecked(true);
            return button;
        };
        const WidgetFactory stateToolTip
            = [](QWidget *host) { return new QStateToolTip(u"Title"_s, u"Text"_s, host); };
        for (const QString &name : {u"light"_s, u"dark"_s}) {
            const Palette p = palette(name);
            auto row = [&name](const char *what) { return &QTest::addRow("%s: %s", qPrintable(name), what); };
            *row("plain-text edit") << name << make<QPlainTextEdit>() << QPoint(20, 20)
                                    << p.COLOR_BACKGROUND_2;
            *row("rich-text edit") << name << make<QTextEdit>() << QPoint(20, 20) << p.COLOR_BACKGROUND_1;
            *row("splitter handle") << name << splitterHandle << QPoint(-2, 50) << p.COLOR_BACKGROUND_4;
            *row("checked tool button") << name << checkedToolButton << QPoint(4, 4) << p.COLOR_BACKGROUND_4;
            *row("state tool tip fill") << name << stateToolTip << QPoint(-3, -12) << p.COLOR_BACKGROUND_3;
            *row("state tool tip frame") << name << stateToolTip << QPoint(20, 0) << p.COLOR_BACKGROUND_6;
            *row("menu list frame") << name << WidgetFactory(menuList) << QPoint(30, -1)
                                    << p.COLOR_BACKGROUND_6;
        }
    }

    void rulesPaintTheWidgets()
    {
        QFETCH(QString, paletteName);
        QFETCH(WidgetFactory, make);
        QFETCH(QPoint, at);
        QFETCH(QString, expected);
        applySheet(paletteName);
        QWidget host;
        QWidget *widget = make(&host);
        if (widget->size().isEmpty() || widget->size() == QSize(100, 30))
            widget->resize(widget->sizeHint().expandedTo(QSize(120, 60)));
        const QImage image = widget->grab().toImage();
        const QPoint point(at.x() < 0 ? image.width() + at.x() : at.x(),
                           at.y() < 0 ? image.height() + at.y() : at.y());
        QCOMPARE(image.pixelColor(point).name(), QColor::fromString(expected).name());
    }

    void badgeTextIsWhite()
    {
        applySheet(u"dark"_s);
        QWidget host;
        auto *badge = new QInfoBadge(u"7"_s, QInfoBadge::Level::Error, &host);
        badge->ensurePolished();
        QCOMPARE(badge->palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    void noRuleNamesAPropertyItsWidgetLacks()
    {
        WarningTrap trap;
        // The trap itself works: a property the badge lacks is reported.
        {
            QWidget host;
            host.setStyleSheet(u"varnel--QInfoBadge { qproperty-noSuchColor: red; }"_s);
            (new QInfoBadge(u"1"_s, QInfoBadge::Level::Information, &host))->ensurePolished();
        }
        QCOMPARE(trap.caught.size(), 1);
        trap.caught.clear();

        for (const QString &name : {u"light"_s, u"dark"_s}) {
            applySheet(name);
            QWidget host;
            buildEverything(&host);
            for (QWidget *widget : QApplication::allWidgets())
                widget->ensurePolished();
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
        }
        QVERIFY2(trap.caught.isEmpty(), qPrintable(trap.caught.join(u'\n')));
    }
};

QTEST_MAIN(TestLivreyWidgets)
#include "tst_livrey_widgets.moc"
