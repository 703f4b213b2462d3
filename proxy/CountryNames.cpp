#include "proxy/CountryNames.h"

#include "proxy/IpLocation.h"
#include "util/CodePage936.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

struct CodeName {
    const char16_t* code;
    const char16_t* name;
};

// The country database uses these codes for blocks that belong to no single country.
constexpr CodeName kOwnNames[] = {
    {u"EU", u"欧洲"}, {u"AP", u"亚太地区"}, {u"A1", u"匿名代理"}, {u"A2", u"卫星网络"}, {u"O1", u"其他地区"},
};

// Short forms in common use for the countries whose Chinese names are longer than the region
// field (13 bytes, six Chinese characters) and who have no shorter common name.
constexpr CodeName kShortForms[] = {
    {u"AG", u"安提瓜巴布达"}, {u"BA", u"波黑"},         {u"BQ", u"荷兰加勒比区"}, {u"CD", u"刚果（金）"},
    {u"DO", u"多米尼加"},     {u"FK", u"福克兰群岛"},   {u"GS", u"南乔治亚"},     {u"HM", u"赫德麦克唐纳"},
    {u"IO", u"英属印度洋"},   {u"KN", u"圣基茨尼维斯"}, {u"MP", u"北马里亚纳"},   {u"PF", u"波利尼西亚"},
    {u"PG", u"巴新"},         {u"PM", u"圣皮埃尔"},     {u"SH", u"圣赫勒拿"},     {u"SJ", u"斯瓦尔巴"},
    {u"ST", u"圣多美"},       {u"TC", u"特克斯凯科斯"}, {u"TF", u"法属南部领地"}, {u"TT", u"特里尼达"},
    {u"UM", u"美国外岛"},     {u"VC", u"圣文森特"},     {u"VG", u"英属维尔京"},   {u"VI", u"美属维尔京"},
    {u"WF", u"瓦利斯富图纳"},
};

QString find(const CodeName* begin, const CodeName* end, const QString& code) {
    for (const CodeName* entry = begin; entry != end; ++entry) {
        if (code == QStringView(entry->code))
            return QString::fromUtf16(entry->name);
    }
    return {};
}

// A translation that adds a second name in brackets, such as "科科斯 (基林) 群岛", is known by the
// rest of it: "科科斯群岛".
QString withoutBracketedPart(const QString& name) {
    static const QRegularExpression bracketed(QStringLiteral("\\s*[(（][^)）]*[)）]\\s*"));
    QString shorter = name;
    shorter.remove(bracketed);
    return shorter == name ? QString() : shorter.trimmed();
}

} // namespace

QString CountryNames::DefaultCodesFile() {
    return QStringLiteral("/usr/share/iso-codes/json/iso_3166-1.json");
}

QString CountryNames::DefaultCatalogFile() {
    return QStringLiteral("/usr/share/locale/zh_CN/LC_MESSAGES/iso_3166-1.mo");
}

bool CountryNames::Load(const QString& codesFile, const QString& catalogFile, QString& error) {
    m_countries.clear();
    QStringList problems;
    QFile codes(codesFile);
    if (!codes.open(QIODevice::ReadOnly)) {
        problems << QStringLiteral("cannot read %1: %2").arg(codesFile, codes.errorString());
    } else {
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(codes.readAll(), &parseError);
        const QJsonArray list = document.object().value(QStringLiteral("3166-1")).toArray();
        if (parseError.error != QJsonParseError::NoError || list.isEmpty())
            problems << QStringLiteral("%1: no ISO 3166-1 list").arg(codesFile);
        for (const QJsonValue& value : list) {
            const QJsonObject entry = value.toObject();
            const QString code = entry.value(QStringLiteral("alpha_2")).toString();
            if (code.size() == 2)
                m_countries.insert(code, {entry.value(QStringLiteral("name")).toString(),
                                          entry.value(QStringLiteral("common_name")).toString()});
        }
    }
    QString catalogError;
    if (!m_catalog.Load(catalogFile, catalogError))
        problems << catalogError;
    error = problems.join(u'\n');
    return problems.isEmpty();
}

QString CountryNames::Name(const QString& code, const QString& englishName) const {
    if (const QString own = find(std::begin(kOwnNames), std::end(kOwnNames), code); !own.isEmpty())
        return own;
    const auto found = m_countries.constFind(code);
    if (found == m_countries.cend())
        return englishName;
    const Country& country = found.value();
    const QString translated = m_catalog.Translate(country.name);
    const QString candidates[] = {
        translated,
        country.commonName.isEmpty() ? QString() : m_catalog.Translate(country.commonName),
        find(std::begin(kShortForms), std::end(kShortForms), code),
        withoutBracketedPart(translated),
        country.name,
        country.commonName,
    };
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty() && FitsRegion(candidate))
            return candidate;
    }
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty())
            return candidate;
    }
    return englishName;
}

bool CountryNames::FitsRegion(const QString& name) {
    return ToCodePage936(name).size() <= location_file::kRegionSize;
}
