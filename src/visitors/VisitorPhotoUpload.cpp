/*
 * Turns a taken picture into a JPEG held in memory, then wraps those bytes in a one-part multipart
 * body. EncodeVisitorPhoto yields the bytes that BuildVisitorImageForm wraps, and an empty result
 * marks that there is nothing to send.
 */
#include "visitors/VisitorPhotoUpload.h"

#include <QBuffer>
#include <QRandomGenerator>

bool VisitorPhotoTaken(const QImage &preview)
{
    // Null images and images at most one pixel wide count as not taken, whatever their height.
    return !preview.isNull() && preview.width() > 1;
}

QByteArray EncodeVisitorPhoto(const QImage &photo)
{
    if (!VisitorPhotoTaken(photo))
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!photo.save(&buffer, "JPEG", VisitorPhotoJpegQuality))
        return {};
    return jpeg;
}

TVisitorImageForm BuildVisitorImageForm(const QByteArray &jpeg)
{
    QByteArray boundary;
    do {
        boundary = "----TilloraPhoto" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    } while (jpeg.contains(boundary));

    TVisitorImageForm form;
    form.ContentType = "multipart/form-data; boundary=" + boundary;
    form.Body = "--" + boundary + "\r\n"
                "Content-Disposition: form-data; name=\"formFile\"; filename=\"formFile.jpg\"\r\n"
                "Content-Type: image/jpeg\r\n"
                "\r\n"
                + jpeg + "\r\n"
                "--" + boundary + "--\r\n";
    return form;
}
