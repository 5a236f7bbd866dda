/*
 * Ties a barcode or a search name to a goods key by single-row inserts on MainConn. Text is bound
 * as an argument, while kind and keys are written into the SQL as numbers. A skipped input returns
 * the same "" as a stored row.
 */
#include "slips/barcode_rows.h"

#include "core/cp949.h"
#include "core/pos_error.h"
#include "core/sql_text.h"
#include "core/text_width.h"
#include "db/connection.h"
#include "db/table_catalogue.h"

QString InsertBarCode(const QString& barcode, int16_t kind, Currency goodsKey)
{
    const QString code = TrimBlanks(barcode);
    if (code.isEmpty() || kind < 0 || kind > 3 || goodsKey.isZero())
        return QString();
    // Measured in code page 949 bytes, where a Hangul syllable takes two; a width of 0 or less
    // means no check.
    const int width = db::CharColumnWidth(u"BarCode", u"BarBarCode");
    if (width > 0 && Cp949Width(code) > width)
        throw PosError(kErrDbFail,
                       QStringLiteral("바코드가 너무 깁니다 (최대 %1바이트): %2").arg(width).arg(code));
    MainConn.execute(QStringLiteral("INSERT INTO BarCode (BarBarCode, BarGubun, BarGdsKey) VALUES (?,")
                         + QString::number(kind) + u',' + goodsKey.toString() + QStringLiteral(") "),
                     {code});
    return QString();
}

QString InsertGdsName(const QString& name, const QString& kyg, Currency meipKey, Currency bmn1Key,
                      Currency bmn2Key, Currency bmn3Key, Currency goodsKey)
{
    const QString n = TrimBlanks(name);
    const QString s = TrimBlanks(kyg);
    if (n.isEmpty() || goodsKey.isZero())
        return QString();
    // The outer trim removes the joining blank when the size text is empty.
    QString stored = TrimBlanks(n + u' ' + s);
    const int width = db::CharColumnWidth(u"GdsName", u"GnaGdsName");
    // Cutting can leave a blank at the new end, hence the second trim.
    if (width > 0)
        stored = TrimBlanks(CutWidth(stored, width));
    MainConn.execute(
        QStringLiteral("INSERT INTO GdsName (GnaGdsName, GnaMeipKey, GnaBmn1Key, GnaBmn2Key, GnaBmn3Key, GnaGdsKey) VALUES (?,")
        + meipKey.toString() + u',' + bmn1Key.toString() + u',' + bmn2Key.toString() + u','
        + bmn3Key.toString() + u',' + goodsKey.toString() + QStringLiteral(") "),
        {stored});
    return QString();
}
