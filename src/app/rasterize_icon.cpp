// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// Build tool: turns a PNG into the raw 32-bit premultiplied ARGB pixels that
// the program embeds as its window icon, so that it decodes no image format
// when it starts.
//   rasterize_icon IN.png OUT
#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    const QImage image = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (image.isNull() || image.size() != QSize(64, 64) || !out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "rasterize_icon: cannot turn %s into %s\n", argv[1], argv[2]);
        return 1;
    }
    out.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return 0;
}
