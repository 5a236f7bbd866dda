/*
 * Reads this terminal's logged card exchanges for a date and lays each out as seven grid cells.
 * ReadCardLogView asks for the network once and passes each row to CardLogViewLayout, which splits
 * the text at the field separator and picks fields by network and kind. Requests and replies fill
 * different cells, and the cells a row does not fill stay empty.
 */
#include "van/card_log_view.h"

#include "core/money_ops.h"
#include "core/pos_error.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "van/card_codes.h"
#include "van/van_reply.h"
#include "van/van_steps.h"

#include <QStringList>

namespace {

// Fields f0, f1, ... of a logged text; one the text does not have is "".
class Fields {
public:
    explicit Fields(const QString& data) : f_(data.split(kNiceFieldSeparator)) {}
    QString operator[](qsizetype n) const { return f_.value(n); }

private:
    QStringList f_;
};

// A logged amount as plain decimal text; a text no amount can hold reads 0 like an empty one.
QString AmountText(const QString& field)
{
    try {
        return CurNz(field).toString();
    } catch (const PosError&) {
        return QStringLiteral("0");
    }
}

} // namespace

CardLogViewRow CardLogViewLayout(int16_t vanKind, int16_t kind, const QString& data)
{
    CardLogViewRow row;
    // The explicit length 1 is needed: measured as a terminated string, the view would stop at the
    // NUL and be empty.
    const QString text = StrNz(StripChar(data, QStringView(u"\u0000", 1)));
    if (vanKind != 3 && vanKind != kVanSmartro) {
        row.cells[6] = text;
        return row;
    }
    const bool v3 = vanKind == 3;
    const Fields f(text);
    auto& c = row.cells;
    if (kind == kViewApprovalRequest || kind == kViewCancelRequest) {
        row.request = true;
        // In layout 3 the number starts at the second character of field 0, hence mid(1, 16). An
        // "=" among the 16 characters ends the number in MaskCardNumber.
        c[0] = MaskCardNumber((v3 ? f[0].mid(1, 16) : f[3].left(16)).trimmed());
        c[3] = AmountText(v3 ? f[1] : f[5]);
        c[6] = kind == kViewApprovalRequest ? QStringLiteral("승인요청") : QStringLiteral("취소요청");
        return row;
    }
    // Any kind other than 0, 1 and 2 is labelled a cancel reply.
    c[0] = kind == kViewApprovalReply ? QStringLiteral("승인응답") : QStringLiteral("취소응답");
    c[1] = (v3 ? f[0].left(6) : f[3].right(6)).trimmed();
    c[2] = (v3 ? f[6] : f[10]).trimmed();
    c[4] = (v3 ? f[10] : f[6]).trimmed();
    // Pads to four digits: "3" becomes "0003", and a missing or unreadable value "0000".
    c[5] = (QStringLiteral("0000") + AmountText(v3 ? f[11] : f[7])).right(4);
    c[6] = (v3 ? f[8] : f[4]).trimmed();
    return row;
}

std::vector<CardLogViewRow> ReadCardLogView(const QString& date)
{
    Recordset rs;
    RsOpen(PosConn, rs,
           QStringLiteral(" SELECT ClgGbn, ClgData FROM CardLog WHERE ClgDate=? AND ClgPosNo=? "
                          " AND ClgGbn IN (0,1,2,3) ORDER BY ClgTime, ClgGbn, ClgChtNo "),
           {date, int(PosSettings.giSetPosNo)});
    std::vector<CardLogViewRow> rows;
    const int16_t vanKind = VanKind();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows.push_back(CardLogViewLayout(vanKind, int16_t(rs.getInt(0)), StrNz(rs.value(1))));
    RsClose(rs);
    return rows;
}
