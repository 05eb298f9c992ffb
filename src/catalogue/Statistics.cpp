#include "catalogue/Statistics.h"

#include "base/FillText.h"
#include "base/Translate.h"
#include "catalogue/CatalogueVersion.h"
#include "readers/TabFormats.h"

#include <QLocale>

namespace {

// One select of the statistics: its row number, its name and the family's counts. The sizes are
// summed as reals: a sum of integers past 2^63 is an error in SQLite, not a large number.
std::string StatSelect(int rownum, std::string_view name) {
    return "select " + std::to_string(rownum) + " as rownum, '" + std::string(name) +
           "' as ftype, count(*) as fnum, round(sum(cast(filesize as real))/1024.0, 2) as fsize, "
           "round(avg(filesize)/1024.0, 2) as favg from tablatures\n";
}

// "where (filename like '%.gtp' or filename like '%.gp3')".
std::string FamilyCondition(const TTabFamily& family) {
    std::string where;
    for (const std::string_view ext : FamilyExtensions(family))
        where +=
            std::string(where.empty() ? "where (" : " or ") + "filename like '%" + std::string(ext) + "'";
    return where + ")\n";
}

std::optional<double> OptionalReal(const TSqlStatement& row, int column) {
    if (row.ColumnIsNull(column))
        return std::nullopt;
    return sqlite3_column_double(row.Handle(), column);
}

std::string TextAt(const TSqlStatement& row, int column) {
    return column < 0 ? std::string() : row.ColumnText(column);
}

// Count and sizes per tablature family of TabFamilies, most files first (ties by name), then the
// "Total" row. Extensions are matched with LIKE, so capitals count in their family.
std::string StatisticsSql() {
    std::string sql = StatSelect(2, "Total");
    for (const TTabFamily& family : TabFamilies)
        sql += "union\n" + StatSelect(1, family.Name) + FamilyCondition(family);
    return sql + "order by rownum, fnum desc, ftype;";
}

} // namespace

const char* const ErrorListSql = "select * from errors;";

std::vector<TStatRow> ReadStatistics(TCatalogueConnection& db) {
    std::vector<TStatRow> rows;
    TSqlStatement query = db.Prepare(StatisticsSql());
    while (db.Step(query))
        rows.push_back(
            {query.ColumnText(1), query.ColumnInt64(2), OptionalReal(query, 3), OptionalReal(query, 4)});
    return rows;
}

std::vector<TErrorEntry> ReadErrorList(TCatalogueConnection& db) {
    std::vector<TErrorEntry> rows;
    TSqlStatement query = db.Prepare(ErrorListSql);
    const int file = ColumnIndex(query, "filename"), error = ColumnIndex(query, "error");
    while (db.Step(query))
        rows.push_back({TextAt(query, file), TextAt(query, error)});
    return rows;
}

std::string DbInfoValue(TCatalogueConnection& db, const std::string& key) {
    TSqlStatement query = db.Prepare("SELECT * FROM dbinfo WHERE iKey=?1;");
    query.BindText(1, key);
    return db.Step(query) && query.ColumnCount() > 1 ? query.ColumnText(1) : std::string();
}

std::string LastUpdateText(TCatalogueConnection& db) {
    return DbInfoValue(db, "upd_date") + " " + DbInfoValue(db, "upd_time");
}

int ErrorCountOf(TCatalogueConnection& db) {
    int count = 0;
    return ParseWholeNumber(DbInfoValue(db, "err_count"), count) ? count : 0;
}

std::string DecimalText(double value) {
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2).toStdString();
}

std::string FileSizeText(uint64_t bytes) {
    return FillText(Tr("%f MB (%d B)"),
                    {DecimalText(static_cast<double>(bytes) / 1024 / 1024), std::to_string(bytes)});
}
