// The gallery: one page per widget family of varnel.
//
//   gallery                     shows the window
//   gallery --screenshot FILE   renders the window to a PNG and exits
//   --page NAME                 opens a page first
//   --demo                      runs the page's demonstration (opens its pop-ups)
//   --style-sheet light|dark    applies the application style sheet

#include "gallerywindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("varnel gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the widgets of varnel."));
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Render the window to FILE (PNG) and exit."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption page(QStringLiteral("page"),
                                  QStringLiteral("Open the page whose title starts with NAME."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Run the page's demonstration (opens its pop-ups)."));
    const QCommandLineOption styleSheet(QStringLiteral("style-sheet"),
                                        QStringLiteral("Apply the application style sheet (light or dark)."),
                                        QStringLiteral("PALETTE"));
    parser.addOption(screenshot);
    parser.addOption(styleSheet);
    parser.addOption(page);
    parser.addOption(demo);
    parser.process(app);

    GalleryWindow window;
    if (parser.isSet(styleSheet))
        window.setStyleSheetPalette(parser.value(styleSheet));
    if (parser.isSet(page))
        window.showPage(parser.value(page));
    window.resize(900, 640);
    window.show();
    if (parser.isSet(demo))
        QTimer::singleShot(100, &window, [&window] { window.runDemo(); });

    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        int status = 0;
        // Let layouts and pending paints settle before grabbing.
        QTimer::singleShot(parser.isSet(demo) ? 1000 : 300, &app, [&] {
            status = window.saveScreenshot(file) ? 0 : 1;
            app.exit(status);
        });
        return app.exec();
    }
    return app.exec();
}
