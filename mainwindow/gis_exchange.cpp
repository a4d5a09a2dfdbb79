/*
 * Moves survey objects between the drawing and the GIS over the link of TGeoForm.
 * MNFromMapInfoClick asks the GIS for the path of a transfer file, parses it and adds its objects
 * to Drawing(). MNToMapInfoClick sends each object that passes the export filter as a run of
 * request texts built by PointItem, ObjectHeaderItem and ApplayPointItem. MNChangeClick lets the
 * user pick the GIS's exchange layer from the list ParseLayerList reads out of the reply. Every
 * command needs form.Linked(): unlinked, the export only shows kNoObjects and the other two return
 * at once.
 */
#include "gis_exchange.h"

#include "geo_form.h"
#include "survey/angles.h"
#include "survey/geo_edit.h"
#include "survey/params.h"

#include "platform/geo_error.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/qt_text.h"
#include "platform/regular_file.h"

#include <QFile>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace geodesy {

namespace {

// Shown by the export both when unlinked and when no object passed the filter.
const QString kNoObjects = QStringLiteral("Нет объектов для импорта");

// Blanks and control characters off both ends, as names are compared and sent.
std::string Trimmed(const std::string &s)
{
    // The cast lets bytes of UTF-8 letters (128 and up) count as text, so only ASCII blanks and
    // control characters are cut. An all-blank name gives an empty string.
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// Adds one unit of the last digit to a decimal text of digits and one ".".
std::string IncrementLastDigit(std::string s)
{
    // Carries past nines and skips the dot. "0.99999" becomes "1.00000"; "9.99999" carries off the
    // front and gets a leading "1", becoming "10.00000".
    int i = int(s.size()) - 1;
    for (; i >= 0; --i) {
        if (s[size_t(i)] == '.')
            continue;
        if (s[size_t(i)] == '9') {
            s[size_t(i)] = '0';
        } else {
            ++s[size_t(i)];
            return s;
        }
    }
    return "1" + s;
}

// The settings a point item is written with, back to what they were however
// the export ends.
class PointItemSettings {
public:
    // Copies the whole of Params() but restores only the three fields it changes. Point items are
    // written with seconds shown, no fractions and FillEmpty on. In MNToMapInfoClick it lives for
    // the points of one object.
    PointItemSettings() : saved_(Params())
    {
        Params().ShowSeconds = true;
        Params().ShowFractions = false;
        Params().FillEmpty = true;
    }
    ~PointItemSettings()
    {
        Params().ShowSeconds = saved_.ShowSeconds;
        Params().ShowFractions = saved_.ShowFractions;
        Params().FillEmpty = saved_.FillEmpty;
    }
    PointItemSettings(const PointItemSettings &) = delete;
    PointItemSettings &operator=(const PointItemSettings &) = delete;

private:
    CalcParams saved_;
};

} // namespace

// ---------------------------------------------------------------- transfer file

QByteArray ReadTransferFile(const QString &path)
{
    std::string bytes;
    // An empty path or a failed read throws through plat::ThrowInOut, naming the path. The path
    // reaches the file system in its local 8-bit encoding.
    if (path.isEmpty() || !plat::ReadRegularFile(QFile::encodeName(path).toStdString(), bytes))
        plat::ThrowInOut(path.toStdString());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

void AddTransferObjects(DrawingState &d, const std::vector<TransferObject> &objects)
{
    for (const TransferObject &points : objects) {
        TGeoObj *obj = d.NewObject(false);
        for (const TransferPoint &tp : points) {
            TGeoPoint *p = obj->AddPoint();
            // The N value of a transfer point goes to X and the E value to Y.
            p->X = tp.N;
            p->Y = tp.E;
        }
        // A shape whose last point repeats the first within 0.000001 in both coordinates is
        // closed: the repeat is dropped and Closed is set. A five-point ring ending where it began
        // becomes four points, closed; two equal points become one closed point.
        if (obj->Count() > 1) {
            const TGeoPoint *first = obj->Point(0);
            const TGeoPoint *last = obj->Point(obj->Count() - 1);
            if (std::fabs(first->X - last->X) < 0.000001 && std::fabs(first->Y - last->Y) < 0.000001) {
                obj->DimGeo.pop_back();
                obj->Closed = true;
            }
        }
        // The object is made before its points are known, so one that got no points is removed
        // again.
        if (obj->Count() == 0)
            d.DeleteObject(obj);
    }
}

// ---------------------------------------------------------------- items

std::string FixedItemNumber(double v, int intDigits, int negDigits)
{
    if (!std::isfinite(v))
        v = 0.0; // records never hold one; nothing but a number may reach the GIS
    const double a = std::fabs(v);
    std::string s = plat::FormatFixed(a, 5);
    // FormatFixed sends a tie to the even digit; these texts send it away from zero.
    const std::string exact = plat::FormatFixed(a, 20);
    const size_t dot = exact.find('.');
    // Only an exact tie passes: the digits after the fifth decimal must be a 5 and fourteen zeros.
    // 0.015625 (1/64) prints as "0.01562" through FormatFixed, matches here, is cut to "0.01562"
    // and raised to "0.01563".
    if (exact.compare(dot + 6, std::string::npos, "5" + std::string(14, '0')) == 0) {
        const std::string down = exact.substr(0, dot + 6);
        s = IncrementLastDigit(down);
    }
    // A value that prints as zero loses its sign, so -0.000001 is written as an unsigned zero
    // padded to intDigits.
    const bool zero = s.find_first_not_of("0.") == std::string::npos;
    const bool negative = v < 0.0 && !zero;
    const int digits = negative && negDigits >= 0 ? negDigits : intDigits;
    const size_t intLen = s.find('.');
    // Pads the integer part with zeros up to `digits`; a longer integer part is kept whole. -12.5
    // with 9 and 8 gives "-00000012.50000", the same length as "000000012.50000" for 12.5.
    if (int(intLen) < digits)
        s.insert(0, size_t(digits) - intLen, '0');
    return negative ? "-" + s : s;
}

QString PointItem(const TGeoPoint &p)
{
    // The point number and ":" come first. The four angle texts and nine numbers follow, joined
    // with no separator between them.
    std::string s = "ApplayObj;0" + Trimmed(p.Nomer.utf8()) + ":";
    for (double angle : {p.Ugol, p.IsprUgol, p.DirUgol, p.VertUgol})
        s += AngleToStr(angle);
    s += FixedItemNumber(p.Line, 9);
    // Positive values with nine integer digits, negative ones "-" and eight.
    for (double v : {p.DX, p.DY, p.IsprDX, p.IsprDY, p.X, p.Y, double(p.DeltaH), double(p.Otmetka)})
        s += FixedItemNumber(v, 9, 8);
    return QString::fromStdString(s);
}

QString ObjectHeaderItem(const TGeoObj &obj)
{
    // The sign of Number is dropped, so objects of either sign look alike to the GIS: object -17,
    // closed, gives "ApplayObj17;2".
    return QStringLiteral("ApplayObj") + QString::number(std::llabs(static_cast<long long>(obj.Number))) +
           (obj.Closed ? QStringLiteral(";2") : QStringLiteral(";1"));
}

QString ApplayPointItem(const TGeoPoint &p)
{
    const std::string s = "ApplayPoint " + plat::FormatFixed(p.X, 8) + ":" + plat::FormatFixed(p.Y, 8) + ">" +
                          Trimmed(p.Nomer.utf8());
    // The replace covers the whole text, point number included, so a comma in a point number is
    // sent as a dot as well.
    return QString::fromStdString(s).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString SetInfoLayersItem(int index)
{
    // The index is right-aligned in three places: 5 gives "SetInfoLayers  5".
    return QStringLiteral("SetInfoLayers%1").arg(index, 3);
}

LayerList ParseLayerList(const QString &reply)
{
    LayerList out;
    QString text = reply;
    int index = 0;
    qsizetype blank;
    // Each token ends at a blank, so text after the last blank is dropped; a reply must end with a
    // blank to carry its last layer. The first character of every token is a flag cut from the
    // name, and "T" marks the preselected layer, the last one winning. "Fa Tb Fc " gives a, b, c
    // with 1 preselected.
    while ((blank = text.indexOf(QLatin1Char(' '))) >= 0) {
        const QString token = text.left(blank);
        // Two blanks in a row give an empty token: an unnamed layer, unflagged.
        if (token.startsWith(QLatin1Char('T')))
            out.preselected = index;
        out.names << token.mid(1);
        text = text.mid(blank + 1);
        ++index;
    }
    return out;
}

// ---------------------------------------------------------------- commands

void MNFromMapInfoClick(TGeoForm &form)
{
    if (!form.Linked())
        return;
    const QString path = form.Link().Request(QStringLiteral("ApplayGeo"));
    // An empty reply to "ApplayGeo" means the GIS gave no path; it is reported as "Нет выбранных
    // объектов".
    if (path.isEmpty())
        throw plat::GeoError("Нет выбранных объектов");
    const QByteArray bytes = ReadTransferFile(path);
    std::vector<TransferObject> objects;
    // whole is false for a damaged file; the objects parsed before the damage are added either
    // way.
    const bool whole = ParseTransferBytes(std::string_view(bytes.constData(), size_t(bytes.size())), objects);
    DrawingState &d = Drawing();
    const size_t before = d.ObjList.size();
    AddTransferObjects(d, objects);
    // A damaged file keeps the complete objects read before the damage, is
    // shown like any other, and stays on disk for a look at what went wrong.
    if (whole) {
        struct stat st {};
        // lstat does not follow a symbolic link, so only a regular file at that path is removed.
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
            QFile::remove(path);
    }
    // The zoom and full repaint run when the file was whole, even an empty one, or when a damaged
    // file still added objects.
    if (whole || d.ObjList.size() != before) {
        ZoomToAll();
        form.InvalidatePoint(nullptr, nullptr);
    }
    if (!whole)
        plat::ThrowInOut(path.toStdString());
}

void MNToMapInfoClick(TGeoForm &form)
{
    if (!form.Linked()) {
        plat::ShowMessage(kNoObjects, &form);
        return;
    }
    GisLink &link = form.Link();
    // LinkAlive judges the reply to "SetLink"; a dead link ends the export with no message.
    if (!LinkAlive(link.Request(QStringLiteral("SetLink"))))
        return;
    const int filter = form.ExportFilter();
    DrawingState &d = Drawing();
    int sent = 0;
    // By index: nothing the waits let run adds or removes objects, but the
    // list is read afresh after every request all the same.
    for (size_t i = 0; i < d.ObjList.size(); ++i) {
        TGeoObj *obj = d.ObjList[i].get();
        if (obj->Count() == 0)
            continue;
        // Filter 0 skips negative numbers, 1 skips positive ones, 3 skips passive objects and 2
        // skips none. Number 0 passes both 0 and 1.
        if ((filter == 0 && obj->Number < 0) || (filter == 1 && obj->Number > 0) ||
            (filter == 3 && obj->State == stPassive))
            continue;
        // sent counts the objects tried, including one whose header the GIS refuses below, so such
        // a refusal never brings up kNoObjects.
        ++sent;
        // A zas object or a single point is sent as point items after one "CheckGeoPoints". An
        // answer other than "CheckGeoPointsOk" stops the whole export without any message.
        if (obj->Kind == okZas || obj->Count() == 1) {
            if (link.Request(QStringLiteral("CheckGeoPoints")) != QLatin1String("CheckGeoPointsOk"))
                return;
            PointItemSettings settings;
            for (const TGeoPoint *p : obj->Records())
                link.Request(PointItem(*p));
        } else {
            // Any other object opens with a header, sends its points and ends with "CloseObj"; the
            // replies to its point items are not read.
            if (link.Request(ObjectHeaderItem(*obj)) != QLatin1String("ApplayObjOk"))
                continue;
            for (const TGeoPoint *p : obj->Records())
                link.Request(ApplayPointItem(*p));
            link.Request(QStringLiteral("CloseObj"));
        }
    }
    if (sent == 0)
        plat::ShowMessage(kNoObjects, &form);
}

void MNChangeClick(TGeoForm &form)
{
    if (!form.Linked())
        return;
    GisLink &link = form.Link();
    if (!LinkAlive(link.Request(QStringLiteral("SetLink"))))
        return;
    const LayerList layers = ParseLayerList(link.Request(QStringLiteral("GetInfoLayers")));
    // Linked() is asked again after the modal panel, since the conversation may have ended while
    // it was open. A negative MapInfoLayer sends nothing.
    if (form.AskExchangeLayer(layers.names, layers.preselected) && form.MapInfoLayer >= 0 && form.Linked())
        link.Request(SetInfoLayersItem(form.MapInfoLayer));
}

} // namespace geodesy
