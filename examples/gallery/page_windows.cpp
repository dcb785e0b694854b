/*
 * Opens a docked main window, message boxes and input dialogs from one page and logs what they
 * return. A click runs a handler that passes its outcome to report(), which puts it at the top of
 * a short list shown in a label. The main window is built on demand and held by a guarded pointer,
 * so a second request raises the open one. Both style sheets carry the theme's colours as plain
 * text, so applyTheme() builds them anew after a theme change.
 */
#include "pages.h"

#include "pagekit.h"

#include "varnel/gui/action.h"
#include "varnel/gui/theme.h"
#include "varnel/platform.h"
#include "varnel/widgets/askpane.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/hallframe.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/noticard.h"
#include "varnel/widgets/pressknob.h"
#include "varnel/widgets/toolbar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

using namespace varnel;

namespace {

using Area = QHallframe::Area;

// The host's look for this page and for the main window it opens, in the theme's
// colours.
QString pageStyleSheet()
{
    // The markers are filled by position: %1 is COLOR_BACKGROUND_1 and %6 is COLOR_BACKGROUND_3. A
    // marker may stand in several rules, as %2 and %4 do, so a new colour goes at the end of the
    // list to leave the others as they are.
    const QThemePalette p = QTheme::instance()->palette();
    return QStringLiteral(
               "#windows-page { background: %1; }"
               "#windows-page QLabel { color: %2; }"
               "#windows-page QLabel[role=\"heading\"] { color: %3; font-weight: bold; }"
               "#windows-page QLabel#results { background: %4; border-radius: 4px; padding: 8px; }"
               "QPushButton { border: 1px solid %5; border-radius: 4px; padding: 4px 12px; color: %2;"
               " background: %4; }"
               "QPushButton:hover { background: %6; }")
        .arg(p.COLOR_BACKGROUND_1, p.COLOR_TEXT_1, p.COLOR_TEXT_3, p.COLOR_BACKGROUND_2, p.COLOR_BACKGROUND_5,
             p.COLOR_BACKGROUND_3);
}

// Qt style sheets write the "::" of a namespace as "--", hence varnel--QHallframe. The hover
// colour of the close button is fixed and the same in every theme; its rule names one more object
// than the general hover rule and so wins over it. %1 and %6 receive the same colour, so the
// editor blends with the frame.
QString windowStyleSheet()
{
    const QThemePalette p = QTheme::instance()->palette();
    return QStringLiteral(
               "varnel--QHallframe { background: %1; }"
               "#title-bar { background: %2; }"
               "#title-bar-title { color: %3; font-weight: bold; }"
               "#title-bar QToolButton { border: none; background: transparent; }"
               "#title-bar QToolButton:hover { background: %4; }"
               "#title-bar QToolButton#title-bar-close:hover { background: #E05C5C; }"
               "QToolBar { background: %2; border: none; spacing: 2px; }"
               "QToolBar QToolButton { border: none; border-radius: 4px; padding: 3px; color: %3; }"
               "QToolBar QToolButton:hover { background: %4; }"
               "QToolBar QToolButton:checked { background: %5; }"
               "QDockWidget, QStackedWidget, QListWidget { background: %1; color: %3; border: none; }"
               "QListWidget::item:selected { background: %4; color: %3; }"
               "QMainWindow::separator { background: %4; width: 2px; height: 2px; }"
               "QPlainTextEdit { background: %6; color: %3; border: none; }")
        .arg(p.COLOR_BACKGROUND_1, p.COLOR_BACKGROUND_2, p.COLOR_TEXT_1, p.COLOR_BACKGROUND_3,
             p.COLOR_BACKGROUND_5, p.COLOR_BACKGROUND_1);
}

// Looks up the enumerator's name in Qt's meta-object, so QDialogButtonBox::Ok reads "Ok". A value
// without a name gives a null key and is shown as its number.
QString buttonName(QDialogButtonBox::StandardButton button)
{
    const QMetaObject &meta = QDialogButtonBox::staticMetaObject;
    const char *key = meta.enumerator(meta.indexOfEnumerator("StandardButton")).valueToKey(button);
    return key ? QString::fromLatin1(key) : QString::number(int(button));
}

// An empty optional reads "none", which keeps a missing number apart from 0.
template<typename T> QString optionalText(const std::optional<T> &value)
{
    if (!value)
        return QStringLiteral("none");
    // Decided at compile time from T: a double goes through floatText(), an integer through
    // QString::number().
    if constexpr (std::is_floating_point_v<T>)
        return floatText(*value);
    else
        return QString::number(*value);
}

// The object name does double duty: it identifies the widget and is the panel's name in the lines
// that openMainWindow() reports.
QWidget *listPanel(const QString &objectName, const QStringList &rows)
{
    auto *list = new QListWidget;
    list->setObjectName(objectName);
    list->addItems(rows);
    return list;
}

// The page doesn't own the main window it opens: the frame has no parent and deletes itself when
// closed. Closing the page therefore leaves an open frame standing, but without the page's reports
// and theme updates.
class WindowsPage : public QWidget
{
public:
    WindowsPage()
    {
        setObjectName(QStringLiteral("windows-page"));
        // Without this attribute a QWidget subclass doesn't paint the background its style sheet
        // gives it.
        setAttribute(Qt::WA_StyledBackground);
        _results = new QLabel(QStringLiteral("Results show here."));
        _results->setObjectName(QStringLiteral("results"));
        _results->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Reserves room for several lines, so the page shifts less as the results grow.
        _results->setMinimumHeight(120);

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(Q_MARGIN_LARGE, Q_MARGIN_LARGE, Q_MARGIN_LARGE, Q_MARGIN_LARGE);
        layout->setSpacing(Q_SPACING_LARGE);
        layout->addLayout(row({darkThemeToggle(), demoButton()}));
        layout->addWidget(pageHeading(QStringLiteral("Main window with side docks")));
        layout->addWidget(
            new QLabel(QStringLiteral("Panels in all four groups: the side bars switch them, one per group; "
                                      "the bottom dock shows either half alone or both.")));
        layout->addLayout(row({button(QStringLiteral("Open main window"), [this] { openMainWindow(); })}));
        layout->addWidget(pageHeading(QStringLiteral("Message boxes")));
        layout->addLayout(row({
            button(QStringLiteral("Question"),
                   [this] {
                       // The box opens while the arguments are being evaluated, so report() runs
                       // once it has been answered.
                       report(QStringLiteral("question"),
                              buttonName(
                                  QNoticard::question(QStringLiteral("Save the changes to <b>notes.txt</b> "
                                                                     "before closing?"))));
                   }),
            button(QStringLiteral("Information"),
                   [this] {
                       report(QStringLiteral("information"),
                              buttonName(QNoticard::information(QStringLiteral("The export has finished."))));
                   }),
            button(QStringLiteral("Warning"),
                   [this] {
                       report(QStringLiteral("warning"),
                              buttonName(QNoticard::warning(QStringLiteral("The file changed on disk."),
                                                            QDialogButtonBox::Ok | QDialogButtonBox::Apply,
                                                            QDialogButtonBox::Ok)));
                   }),
            button(QStringLiteral("Critical"),
                   [this] {
                       report(QStringLiteral("critical"),
                              buttonName(QNoticard::critical(QStringLiteral("The connection was lost."))));
                   }),
        }));
        layout->addWidget(pageHeading(QStringLiteral("Input dialogs")));
        layout->addLayout(row({
            button(QStringLiteral("Text"),
                   [this] {
                       const auto [text, ok]
                           = QAskpane::getText(this, QStringLiteral("Rename"), QStringLiteral("notes.txt"));
                       // A null text reads "none", while an empty one that isn't null shows as a
                       // pair of quotes. Both markers are filled in a single call, so a "%2" typed
                       // by the user stays as typed.
                       report(QStringLiteral("getText"),
                              QStringLiteral("(%1, %2)")
                                  .arg(text.isNull() ? QStringLiteral("none")
                                                     : QLatin1Char('"') + text + QLatin1Char('"'),
                                       ok ? QStringLiteral("accepted") : QStringLiteral("not accepted")));
                   }),
            button(QStringLiteral("Integer"),
                   [this] {
                       const auto [value, ok] = QAskpane::getInt(this, QStringLiteral("Tab width"), 4, 1, 16);
                       // Value and outcome are shown side by side: 4 with ok set gives "getInt →
                       // (4, accepted)".
                       report(QStringLiteral("getInt"),
                              QStringLiteral("(%1, %2)")
                                  .arg(optionalText(value),
                                       ok ? QStringLiteral("accepted") : QStringLiteral("not accepted")));
                   }),
            button(QStringLiteral("Number"),
                   [this] {
                       const auto [value, ok]
                           = QAskpane::getDouble(this, QStringLiteral("Zoom factor"), 1.0, 0.25, 8.0);
                       report(QStringLiteral("getDouble"),
                              QStringLiteral("(%1, %2)")
                                  .arg(optionalText(value),
                                       ok ? QStringLiteral("accepted") : QStringLiteral("not accepted")));
                   }),
        }));
        layout->addWidget(pageHeading(QStringLiteral("Results")));
        layout->addWidget(_results);
        layout->addStretch(1);

        // The signal tells of later changes only, so the first styling is done by hand right
        // after.
        connect(QTheme::instance(), &QTheme::changed, this, [this] { applyTheme(); });
        applyTheme();
    }

private:
    // The returned layout has no parent yet. Its widgets become children of the page when the
    // constructor adds the row to the page's layout. The closing stretch keeps them together at
    // the left.
    static QHBoxLayout *row(const QList<QWidget *> &widgets)
    {
        auto *row = new QHBoxLayout;
        for (QWidget *widget : widgets)
            row->addWidget(widget);
        row->addStretch(1);
        return row;
    }

    // The callbacks capture the page. The button becomes its child, so it doesn't outlive what
    // they use.
    QPressknob *button(const QString &text, std::function<void()> clicked)
    {
        return new QPressknob(text, QIcon(), QString(), false, false, std::move(clicked));
    }

    // `gallery --demo` clicks it: the main window beside the page, then a question.
    QPressknob *demoButton()
    {
        auto *demo = new QPressknob(QStringLiteral("Main window and a question"));
        demo->setObjectName(QStringLiteral("gallery-demo"));
        connect(demo, &QPushButton::clicked, this, [this] {
            // The gallery window's corner in screen coordinates. With the corner at (100, 100),
            // the main window goes to (124, 250) and the question to (660, 140).
            const QPoint origin = window()->geometry().topLeft();
            openMainWindow();
            // The pointer is set here in either case: openMainWindow() has found an open frame or
            // just built one. This geometry replaces the size of 760 by 520 that a new frame
            // starts with.
            _mainWindow->setGeometry(QRect(origin + QPoint(24, 150), QSize(560, 420)));
            // Has to be started before the question, which doesn't return until it is answered;
            // the timer fires in the meantime and finds it as the active modal widget. If it has
            // been answered already and no other modal dialog is open, nothing is moved. The
            // origin is captured by value because the handler runs later.
            QTimer::singleShot(50, this, [origin] {
                if (QWidget *dialog = QApplication::activeModalWidget())
                    dialog->move(origin + QPoint(560, 40));
            });
            report(QStringLiteral("question"),
                   buttonName(QNoticard::question(QStringLiteral("Close the main window?"))));
        });
        return demo;
    }

    // Newest first and at most six lines: a seventh report pushes out the oldest.
    void report(const QString &what, const QString &result)
    {
        _lines.prepend(what + QStringLiteral(" → ") + result);
        while (_lines.size() > 6)
            _lines.removeLast();
        _results->setText(_lines.join(QLatin1Char('\n')));
    }

    void openMainWindow()
    {
        // Null before the first opening and again once a closed frame has been destroyed; both
        // lead to a new frame.
        if (_mainWindow) {
            _mainWindow->raise();
            return;
        }
        auto *frame = new QHallframe;
        _mainWindow = frame;
        // Without this, closing would merely hide the frame. The pointer would stay set, and the
        // next click would raise a hidden window instead of showing one.
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->setWindowTitle(QStringLiteral("varnel main window"));
        frame->setStyleSheet(windowStyleSheet());
        connect(frame, &QHallframe::closed, this,
                [this] { report(QStringLiteral("main window"), "closed"); });

        auto *editor = new QPlainTextEdit(
            QStringLiteral("The central area is the host's.\n\nThe buttons on the left and right bars open "
                           "the panels of their group; the lower buttons open the two halves of the bottom "
                           "dock."));
        frame->setCentralWidget(editor);

        for (const auto &item : {std::pair {"undo", "Undo"}, std::pair {"redo", "Redo"}}) {
            const char *name = item.first;
            const char *text = item.second;
            // Both Qt and varnel have a QAction, and the using directive brings the two into view,
            // so the name is always qualified here.
            auto *action = new varnel::QAction(QTheme::instance()->icon(QLatin1String(name)),
                                               QLatin1String(text), frame);
            // Captures just the pointer, which stays valid because it points to a string literal.
            connect(action, &::QAction::triggered, this,
                    [this, text] { report(QStringLiteral("top tool bar"), QLatin1String(text)); });
            frame->toolBar()->addItem(action);
        }

        QWidget *files
            = listPanel(QStringLiteral("files"), {"main.cpp", "window.cpp", "window.h", "notes.txt"});
        QWidget *history = listPanel(QStringLiteral("history"), {"Renamed notes.txt", "Saved window.cpp"});
        QWidget *outline = listPanel(QStringLiteral("outline"), {"class Window", "  show()", "  close()"});
        QWidget *problems = listPanel(QStringLiteral("problems"), {"window.cpp:12 unused variable"});
        QWidget *output = listPanel(QStringLiteral("output"), {"Build finished.", "0 errors, 1 warning"});
        // Files and history share the left group, so they take turns there. The problems and
        // output panels fill the two halves of the bottom dock.
        const std::tuple<Area, QWidget *, const char *> panels[] = {
            {Area::Left, files, "copy"},
            {Area::Left, history, "history"},
            {Area::Right, outline, "collapseall"},
            {Area::BottomLeft, problems, "warningDialog"},
            {Area::BottomRight, output, "informationDialog"},
        };
        for (const auto &[area, panel, icon] : panels) {
            QGadgetkey *button = frame->addDockWidget(area, panel, QIcon(), nullptr, QLatin1String(icon));
            // Connected before the showDockWidget() calls below, so a toggle they cause is
            // reported too. The name is copied into the handler, which then needn't reach the
            // panel.
            connect(button, &QAbstractButton::toggled, this, [this, name = panel->objectName()](bool on) {
                report(QStringLiteral("panel ") + name, on ? "shown" : "hidden");
            });
        }
        // One panel on the left and both halves of the bottom dock are opened at the start;
        // history and outline wait for their buttons.
        frame->showDockWidget(files);
        frame->showDockWidget(problems);
        frame->showDockWidget(output);
        frame->resize(760, 520);
        frame->show();
    }

    // When the constructor calls this there is no main window yet, so just the page is styled. A
    // frame opened later gets its first sheet in openMainWindow().
    void applyTheme()
    {
        setStyleSheet(pageStyleSheet());
        if (_mainWindow)
            _mainWindow->setStyleSheet(windowStyleSheet());
    }

    QLabel *_results = nullptr;
    // The lines shown in the label, newest first; changed in report() alone, which keeps the label
    // in step.
    QStringList _lines;
    // Turns null by itself when the frame is destroyed, so it must be tested before use.
    QPointer<QHallframe> _mainWindow;
};

} // namespace

// The page comes back without a parent, so the caller has to give it one or delete it.
QWidget *createWindowsPage()
{
    return new WindowsPage;
}
