// Build tool: renders SVG images to PNG files, so that the library's style sheet can
// name images that Qt reads without its SVG image plugin, which a host's system may
// lack. Each image is written at its own size and at the scales given, the larger
// ones with "@<scale>x" before ".png", which Qt picks for screens of that scale.
//
//   rasterize <output folder> <scale>,<scale>,... <image.svg>...

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: rasterize <output folder> <scale>,<scale>,... <image.svg>...\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QStringList scales = QString::fromLocal8Bit(argv[2]).split(u',');
    for (int i = 3; i < argc; ++i) {
        const QString source = QString::fromLocal8Bit(argv[i]);
        QSvgRenderer renderer(source);
        if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
            std::fprintf(stderr, "rasterize: %s is no SVG image with a size\n", argv[i]);
            return 1;
        }
        for (const QString &scaleText : scales) {
            bool ok = false;
            const int scale = scaleText.toInt(&ok);
            if (!ok || scale < 1) {
                std::fprintf(stderr, "rasterize: bad scale '%s'\n", qPrintable(scaleText));
                return 2;
            }
            QImage image(renderer.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
            painter.end();
            const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
            const QString target
                = folder + u'/' + QFileInfo(source).completeBaseName() + suffix + QStringLiteral(".png");
            if (!image.save(target, "PNG")) {
                std::fprintf(stderr, "rasterize: cannot write %s\n", qPrintable(target));
                return 1;
            }
        }
    }
    return 0;
}
