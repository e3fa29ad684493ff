#include "gifwriter.h"

#include <gif_lib.h>

#include <vector>

namespace {

// Closes the file on every path; EGifCloseFile also writes the trailer.
struct GifCloser {
    GifFileType* gif = nullptr;
    // Clears the pointer on both paths, so the destructor's second call does nothing. A failure
    // that giflib gives no code for is reported as D_GIF_ERR_CLOSE_FAILED.
    int close() {
        int err = 0;
        if (gif && EGifCloseFile(gif, &err) == GIF_ERROR) {
            gif = nullptr;
            return err ? err : D_GIF_ERR_CLOSE_FAILED;
        }
        gif = nullptr;
        return 0;
    }
    ~GifCloser() { close(); }
};

// giflib hands the encoded bytes to this callback.
int Append(GifFileType* gif, const GifByteType* bytes, int length) {
    // UserData is the QByteArray given to EGifOpen. Returning the full length tells giflib that
    // every byte was taken.
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

QString GifError(int code) {
    const char* text = GifErrorString(code);
    // Falls back to a numbered message, such as "GIF error 1234", when giflib has no text for the
    // code.
    return text ? QString::fromLatin1(text) : QString("GIF error %1").arg(code);
}

} // namespace

// Encodes a QImage as a single-frame GIF held entirely in memory, using giflib. Pixels are first
// blended onto the matte colour and reduced to at most 255 colours. When any pixel is fully
// transparent, one more palette entry is added for it. The screen descriptor, an optional graphics
// control extension, the image descriptor and the rows are then streamed through Append into the
// caller's QByteArray. GifCloser closes the giflib handle on every return once it is open. The
// result is an empty string on success, otherwise the reason.
QString EncodeGif(const QImage& picture, QColor matte, QByteArray* gif) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int height = argb.height();
    if (width <= 0 || height <= 0)
        return "empty picture";
    // The product is computed in size_t so it cannot overflow int for large pictures.
    const size_t count = size_t(width) * size_t(height);

    // Transparent pixels take the matte colour so that they do not pull the
    // palette towards a colour nobody sees; they are re-marked afterwards.
    std::vector<GifByteType> red(count), green(count), blue(count);
    std::vector<bool> clear(count);
    bool anyClear = false;
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            const QRgb c = line[x];
            const int a = qAlpha(c);
            clear[i] = a == 0;
            anyClear = anyClear || clear[i];
            // At alpha 255 this keeps the pixel colour and at 0 it gives the matte; adding 127
            // rounds. For example, red 200, matte red 0 and alpha 128 give (25600 + 127) / 255 =
            // 100.
            red[i] = GifByteType((qRed(c) * a + matte.red() * (255 - a) + 127) / 255);
            green[i] = GifByteType((qGreen(c) * a + matte.green() * (255 - a) + 127) / 255);
            blue[i] = GifByteType((qBlue(c) * a + matte.blue() * (255 - a) + 127) / 255);
        }
    }

    // Passed in as the limit; the quantiser writes back the number of colours it actually used.
    int colours = 255; // one entry stays free for transparency
    std::vector<GifColorType> palette(256);
    std::vector<GifByteType> indexed(count);
    if (GifQuantizeBuffer(unsigned(width), unsigned(height), &colours, red.data(), green.data(),
                          blue.data(), indexed.data(), palette.data()) == GIF_ERROR)
        return "colour reduction failed";
    int transparent = -1;
    if (anyClear) {
        // The transparent entry goes right after the last used colour, at index 255 at most, so it
        // stays within the 256-entry palette.
        transparent = colours;
        palette[transparent] = GifColorType{GifByteType(matte.red()), GifByteType(matte.green()),
                                            GifByteType(matte.blue())};
        ++colours;
        for (size_t i = 0; i < count; ++i)
            if (clear[i])
                indexed[i] = GifByteType(transparent);
    }
    // Finds the smallest power of two that holds all the colours, at least 2 entries. For example,
    // 3 colours need 2 bits and 200 colours need 8 bits.
    int bits = 1;
    while ((1 << bits) < colours)
        ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, palette.data());
    if (!map)
        return "out of memory";

    int err = 0;
    GifCloser file;
    // The output starts empty; after a failure it may hold partly written bytes.
    gif->clear();
    file.gif = EGifOpen(gif, Append, &err);
    if (!file.gif) {
        GifFreeMapObject(map);
        return GifError(err);
    }
    // Selects GIF89, which the graphics control extension requires.
    EGifSetGifVersion(file.gif, true);
    bool ok = EGifPutScreenDesc(file.gif, width, height, bits, 0, map) != GIF_ERROR;
    if (ok && transparent >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = transparent;
        GifByteType extension[4];
        // Packs the transparent index into the 4-byte extension body.
        const size_t length = EGifGCBToExtension(&control, extension);
        ok =
            EGifPutExtension(file.gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_ERROR;
    }
    // Non-interlaced, with no local colour map, so the global map applies.
    ok = ok && EGifPutImageDesc(file.gif, 0, 0, width, height, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(file.gif, indexed.data() + size_t(y) * width, width) != GIF_ERROR;
    GifFreeMapObject(map);
    // The error is read before close, which releases the handle. A write error is reported before
    // any close error.
    const int writeError = ok ? 0 : file.gif->Error;
    const int closeError = file.close();
    if (writeError)
        return GifError(writeError);
    if (closeError)
        return GifError(closeError);
    return {};
}
