/*
 * Constant arrays describe, for the CodeBase engine, the columns and index tags of the tables in a
 * 6.0 project. A table has two arrays: a FIELD4INFO list with name, type letter, width and
 * decimals, and a TAG4INFO list with tag name and key expression. Neither carries a length; an
 * entry with a null name ends it, and code walking the list stops there. Tables refer to one
 * another by plain record ids in numeric columns, so no link is enforced here. The layouts
 * describe stored data, so a changed name, type or width would no longer match the files.
 */
#pragma once
// The column and tag layouts of the 6.0 project tables, as 6.0 wrote them.
// Every table's first tag is the unique tRecordId; the others are ascending,
// not unique, without a filter.

#include "platform/codebase/nbcb.h"

namespace nb_ver60_layouts {

using nbcb::FIELD4INFO;
using nbcb::TAG4INFO;

// A duplicate key raises an error (the engine's e4unique).
constexpr int16_t kUnique = -340;

// Character widths are limits on the text, so Name takes 32 characters and Desc 255. A memo column
// is different: its 10 is the width of the reference kept in the row, while the text lies in the
// memo file, so Template and Groups may be far longer than 10.
constexpr FIELD4INFO kEmailTemplateFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"Desc", 'C', 255, 0, 0}, {"SUbject", 'C', 255, 0, 0},
    {"Template", 'M', 10, 0, 0}, {"Name", 'C', 32, 0, 0},  {"Multiple", 'L', 1, 0, 0},
    {"Groups", 'M', 10, 0, 0},   {"HTML", 'L', 1, 0, 0},   {"AllowAll", 'L', 1, 0, 0},
    {nullptr, 0, 0, 0, 0}};
// The record id is the one indexed column, so finding a template by Name means walking the rows.
// Without the closing null entry a walk over this list would run past the end of the array.
constexpr TAG4INFO kEmailTemplateTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                           {nullptr, nullptr, nullptr, 0, 0}};

// The row holds what an issue has once. Events, custom values, history entries, reported-by
// records and source files repeat, so they have their own tables and point back to the issue by
// its idRecord. DefectNum is a separate number: following child rows with it instead of idRecord
// would find another issue's children.
constexpr FIELD4INFO kDefectFields[] = {
    {"idRecord", 'N', 10, 0, 0},  {"dateCreate", 'T', 8, 0, 0},  {"idCreateBy", 'N', 10, 0, 0},
    {"dateModify", 'T', 8, 0, 0}, {"idModifyBy", 'N', 10, 0, 0}, {"DefectNum", 'N', 10, 0, 0},
    {"Summary", 'C', 255, 0, 0},  {"Status", 'N', 10, 0, 0},     {"InitStatus", 'N', 10, 0, 0},
    {"idType", 'N', 10, 0, 0},    {"idProduct", 'N', 10, 0, 0},  {"Reference", 'C', 255, 0, 0},
    {"idEnterBy", 'N', 10, 0, 0}, {"idDisposit", 'N', 10, 0, 0}, {"idPriority", 'N', 10, 0, 0},
    {"idCompon", 'N', 10, 0, 0},  {"idSeverity", 'N', 10, 0, 0}, {"dateEnter", 'T', 8, 0, 0},
    {"AddLocat", 'N', 5, 0, 0},   {"Workaround", 'M', 10, 0, 0}, {"idTicket", 'N', 10, 0, 0},
    {"Notify", 'M', 10, 0, 0},    {nullptr, 0, 0, 0, 0}};
// Neither DefectNum nor Status carries the unique flag. Many issues share a status, so that tag
// has to accept repeats, and the engine will equally accept two issues with one DefectNum; what it
// refuses is a repeated idRecord.
constexpr TAG4INFO kDefectTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                    {"tDefNum", "DefectNum", nullptr, 0, 0},
                                    {"tStatus", "Status", nullptr, 0, 0},
                                    {nullptr, nullptr, nullptr, 0, 0}};

// A history entry has an id of its own besides the issue's id in idDefRec, which lets one issue
// have many: entries 5 and 9 can both carry idDefRec 12.
constexpr FIELD4INFO kDefectLogFields[] = {{"idRecord", 'N', 10, 0, 0}, {"idDefRec", 'N', 10, 0, 0},
                                           {"idUser", 'N', 10, 0, 0},   {"dateLog", 'T', 8, 0, 0},
                                           {"Notes", 'M', 10, 0, 0},    {nullptr, 0, 0, 0, 0}};
// ReadDefectHistory in the reader looks entries up by issue id and steps through equal keys. Were
// tDefRecId unique, an issue could keep no more than one history entry.
constexpr TAG4INFO kDefectLogTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                       {"tDefRecId", "idDefRec", nullptr, 0, 0},
                                       {nullptr, nullptr, nullptr, 0, 0}};

// The two leading ids point in opposite directions: idDefRec goes up to the issue, while idRecord
// is what attachment rows name in their EntityRID. Mixing them up would attach files to the wrong
// record without any error from the engine.
constexpr FIELD4INFO kReportedByFields[] = {
    {"idRecord", 'N', 10, 0, 0},  {"idDefRec", 'N', 10, 0, 0}, {"idFoundBy", 'N', 10, 0, 0},
    {"dateFound", 'T', 8, 0, 0},  {"OrderNum", 'N', 5, 0, 0},  {"VersnFound", 'C', 32, 0, 0},
    {"Descrptn", 'M', 10, 0, 0},  {"idReprod", 'N', 10, 0, 0}, {"ReproSteps", 'M', 10, 0, 0},
    {"TstConType", 'N', 5, 0, 0}, {"idConfig", 'N', 10, 0, 0}, {"OtherHwSw", 'M', 10, 0, 0},
    {"Contact", 'C', 63, 0, 0},   {nullptr, 0, 0, 0, 0}};
// Rows with the same idDefRec lie next to each other in this index, so one seek and a few steps
// visit the reports of an issue, and the first different key ends the run.
constexpr TAG4INFO kReportedByTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                        {"tDefRecId", "idDefRec", nullptr, 0, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};

// CustValue is text whatever the field holds, so the number 42 is stored as the characters 4 and 2
// and has to be converted by whoever needs it as a number. A value longer than 255 characters does
// not fit.
constexpr FIELD4INFO kCustomValueFields[] = {{"idRecord", 'N', 10, 0, 0},
                                             {"idDefRec", 'N', 10, 0, 0},
                                             {"idCustRec", 'N', 10, 0, 0},
                                             {"CustValue", 'C', 255, 0, 0},
                                             {nullptr, 0, 0, 0, 0}};
// idCustRec is not part of a key. Finding one field's value therefore means reading the issue's
// values in turn, and the index does not stop two rows from having the same issue and field.
constexpr TAG4INFO kCustomValueTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                         {"tDefRecId", "idDefRec", nullptr, 0, 0},
                                         {nullptr, nullptr, nullptr, 0, 0}};

// Items of different custom fields share this table, and idCustRec tells them apart. FieldOrder is
// stored data, so an item's place does not depend on where its row lies in the table.
constexpr FIELD4INFO kCustomFieldItemFields[] = {{"idRecord", 'N', 10, 0, 0},
                                                 {"idCustRec", 'N', 10, 0, 0},
                                                 {"FieldOrder", 'N', 10, 0, 0},
                                                 {"Descriptor", 'C', 255, 0, 0},
                                                 {nullptr, 0, 0, 0, 0}};
// The key is FieldOrder alone, across the fields: the items ordered 1 of two fields both come
// before an item ordered 2 of either. ReadFieldDefintionList selects this order for its walk, so
// the items of one field arrive in ascending order although other fields' items lie between them.
constexpr TAG4INFO kCustomFieldItemTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                             {"tOrder", "FieldOrder", nullptr, 0, 0},
                                             {nullptr, nullptr, nullptr, 0, 0}};

// No column says which list an item belongs to, unlike the custom field items with their
// idCustRec. A table of this layout can therefore serve one list, and the list is known from the
// table itself.
constexpr FIELD4INFO kFieldItemFields[] = {{"idRecord", 'N', 10, 0, 0},
                                           {"FieldOrder", 'N', 10, 0, 0},
                                           {"Descriptor", 'C', 255, 0, 0},
                                           {nullptr, 0, 0, 0, 0}};
// Two items may have the same FieldOrder; the key then does not decide which comes first.
constexpr TAG4INFO kFieldItemTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                       {"tOrder", "FieldOrder", nullptr, 0, 0},
                                       {nullptr, nullptr, nullptr, 0, 0}};

// EntityRID and EntityType name the owner together. Record ids are unique within one table and not
// across tables, so event 12 and reported-by record 12 both appear as EntityRID 12 and differ in
// EntityType alone. FileName and ArchvFile are separate names with separate limits, 200 and 24
// characters, so one cannot stand in for the other.
constexpr FIELD4INFO kAttachmentFields[] = {
    {"idRecord", 'N', 10, 0, 0},   {"EntityRID", 'N', 10, 0, 0}, {"EntityType", 'N', 10, 0, 0},
    {"Type", 'N', 1, 0, 0},        {"FileName", 'C', 200, 0, 0}, {"MacType", 'N', 10, 0, 0},
    {"MacCreator", 'N', 10, 0, 0}, {"dateCreate", 'T', 8, 0, 0}, {"dateModify", 'T', 8, 0, 0},
    {"FileSize", 'N', 10, 0, 0},   {"ArchvFile", 'C', 24, 0, 0}, {"Compressed", 'L', 1, 0, 0},
    {nullptr, 0, 0, 0, 0}};
// EntityType is left out of the key, so a seek on 12 finds the files of every owner kind with that
// id. ReadFileAttachmentsFor has to compare the type on each row.
constexpr TAG4INFO kAttachmentTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                        {"tEntIDRec", "EntityRID", nullptr, 0, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};

// This is the head of a filter; its conditions are rows of the filter line table and name it in
// FilterID. A minus sign takes one place of a numeric column, so the two-wide Type holds -9 to 99
// and the one-wide AccessStat 0 to 9.
constexpr FIELD4INFO kFilterFields[] = {{"idRecord", 'N', 10, 0, 0}, {"Type", 'N', 2, 0, 0},
                                        {"Name", 'C', 32, 0, 0},     {"Desc", 'C', 255, 0, 0},
                                        {"idOwner", 'N', 10, 0, 0},  {"AccessStat", 'N', 1, 0, 0},
                                        {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kFilterTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                    {nullptr, nullptr, nullptr, 0, 0}};

// Order is three wide, which ends the numbering at 999. OpenParen and CloseParen are numbers and
// not flags like Not, so a line can record more than one parenthesis on either side.
constexpr FIELD4INFO kFilterLineFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"FilterID", 'N', 10, 0, 0}, {"Order", 'N', 3, 0, 0},
    {"Not", 'L', 1, 0, 0},       {"OpenParen", 'N', 2, 0, 0}, {"CloseParen", 'N', 2, 0, 0},
    {"Type", 'N', 2, 0, 0},      {"Restrict", 'M', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};
// The tag brings the lines of one filter together but does not sort them: Order is not in the key,
// so lines met through tFiltID need not come in that order.
constexpr TAG4INFO kFilterLineTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                        {"tFiltID", "FilterID", nullptr, 0, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};

// ReadListWindowSettings fetches idUser from this table by its name at run time. Renaming the
// column here would still compile and fail when a project is read.
constexpr FIELD4INFO kListWindowFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"idUser", 'N', 10, 0, 0},     {"idList", 'N', 10, 0, 0},
    {"PriSort", 'N', 5, 0, 0},   {"SecSort", 'N', 5, 0, 0},     {"SortOrder", 'N', 1, 0, 0},
    {"Filter", 'N', 10, 0, 0},   {"QuickLinks", 'N', 10, 0, 0}, {"Events", 'M', 10, 0, 0},
    {nullptr, 0, 0, 0, 0}};
// A user may have several rows, one for each idList for instance, so tUser has to accept repeated
// keys.
constexpr TAG4INFO kListWindowTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                        {"tUser", "idUser", nullptr, 0, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};

// idUser is looked up by name here as well. A list's columns are rows, not a packed value, so
// ReadListWindowSettings has to put them in order itself after reading them.
constexpr FIELD4INFO kListColumnFields[] = {{"idRecord", 'N', 10, 0, 0}, {"idUser", 'N', 10, 0, 0},
                                            {"idList", 'N', 10, 0, 0},   {"ColOrder", 'N', 5, 0, 0},
                                            {"idItem", 'N', 10, 0, 0},   {"Width", 'N', 5, 0, 0},
                                            {"Flags", 'N', 5, 0, 0},     {nullptr, 0, 0, 0, 0}};
// The key groups rows by user and leaves out idList and ColOrder, so neither the lists nor the
// column order can be taken from this index.
constexpr TAG4INFO kListColumnTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                        {"tUser", "idUser", nullptr, 0, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};

// The row has no name, owner or settings, just an id and a type number of up to five places, -9999
// to 99999. The report's contents are in the tables of the separate report kinds.
constexpr FIELD4INFO kReportIdFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"Type", 'N', 5, 0, 0}, {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kReportIdTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                      {nullptr, nullptr, nullptr, 0, 0}};

// The ten columns every report table begins with.
#define NB_VER60_REPORT_FIELDS                                                                     \
    {"idRecord", 'N', 10, 0, 0}, {"Name", 'C', 32, 0, 0}, {"Title", 'C', 255, 0, 0},               \
        {"idOwner", 'N', 10, 0, 0}, {"AccessStat", 'N', 1, 0, 0}, {"StyleName", 'C', 255, 0, 0},   \
        {"StyleDir", 'C', 255, 0, 0}, {"StylRepTyp", 'N', 2, 0, 0}, {"StylScope", 'N', 2, 0, 0}, { \
        "StylDtPrv", 'N', 10, 0, 0                                                                 \
    }

// The shared macro has no trailing comma, so the comma after its name is needed. Ten shared
// columns and nine of its own make nineteen, before the closing entry. A change to the macro
// alters this table and the distribution, list and trend tables at once.
constexpr FIELD4INFO kDetailReportFields[] = {
    NB_VER60_REPORT_FIELDS,        {"BrkAftItem", 'L', 1, 0, 0},  {"TypeToShow", 'N', 2, 0, 0},
    {"PrintAll", 'L', 1, 0, 0},    {"idFilter", 'N', 10, 0, 0},   {"ShowList", 'M', 10, 0, 0},
    {"SrtPrFldID", 'N', 10, 0, 0}, {"SrtScFldID", 'N', 10, 0, 0}, {"SrtPrOrder", 'N', 2, 0, 0},
    {"SrtScOrder", 'N', 2, 0, 0},  {nullptr, 0, 0, 0, 0}};
// idFilter and idOwner are not indexed; asking which reports use a filter takes a walk over the
// table.
constexpr TAG4INFO kDetailReportTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                          {nullptr, nullptr, nullptr, 0, 0}};

// Ten shared and eighteen own columns make twenty-eight. datePrFrom and datePrThru are date-time
// columns of eight bytes, so a limit of the period can carry a time of day and not just a date.
constexpr FIELD4INFO kDistribReportFields[] = {
    NB_VER60_REPORT_FIELDS,        {"ReportOn", 'N', 2, 0, 0},    {"UserAction", 'N', 10, 0, 0},
    {"ReprtByFld", 'N', 10, 0, 0}, {"StatsByFld", 'N', 2, 0, 0},  {"datePrFrom", 'T', 8, 0, 0},
    {"datePrThru", 'T', 8, 0, 0},  {"IncTotals", 'L', 1, 0, 0},   {"idFilter", 'N', 10, 0, 0},
    {"XAxisFldID", 'N', 10, 0, 0}, {"YAxisFldID", 'N', 10, 0, 0}, {"SrtPrFldID", 'N', 10, 0, 0},
    {"SrtScFldID", 'N', 10, 0, 0}, {"SrtPrOrder", 'N', 2, 0, 0},  {"SrtScOrder", 'N', 2, 0, 0},
    {"ExclCols", 'M', 10, 0, 0},   {"RecPerPg", 'N', 53, 0, 0},   {"HideEmptyR", 'L', 1, 0, 0},
    {"HideEmptyC", 'L', 1, 0, 0},  {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kDistribReportTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                           {nullptr, nullptr, nullptr, 0, 0}};

// Nineteen columns in all. Column formats for this kind of report are not in the row;
// ReadReportColumnFormats takes them from the report format table.
constexpr FIELD4INFO kListReportFields[] = {
    NB_VER60_REPORT_FIELDS,        {"GridLines", 'L', 1, 0, 0},  {"TypeToShow", 'N', 2, 0, 0},
    {"ShowList", 'M', 10, 0, 0},   {"idFilter", 'N', 10, 0, 0},  {"SrtPrFldID", 'N', 10, 0, 0},
    {"SrtScFldID", 'N', 10, 0, 0}, {"SrtPrOrder", 'N', 2, 0, 0}, {"SrtScOrder", 'N', 2, 0, 0},
    {"RecPerPg", 'N', 53, 0, 0},   {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kListReportTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};

// The ten shared columns and thirteen of its own make twenty-three. There are no sort columns
// here, unlike in the other three report tables, so code that handles the four kinds alike cannot
// count on SrtPrFldID.
constexpr FIELD4INFO kTrendReportFields[] = {
    NB_VER60_REPORT_FIELDS,        {"datePrFrom", 'T', 8, 0, 0},  {"datePrThru", 'T', 8, 0, 0},
    {"PerdUnits", 'N', 2, 0, 0},   {"IncTotals", 'L', 1, 0, 0},   {"ReportOn", 'N', 2, 0, 0},
    {"DefEvtRept", 'N', 10, 0, 0}, {"SecndField", 'N', 10, 0, 0}, {"idFilter", 'N', 10, 0, 0},
    {"IncAllSts", 'L', 1, 0, 0},   {"IncTotOp", 'L', 1, 0, 0},    {"ExclCols", 'M', 10, 0, 0},
    {"RecPerPg", 'N', 53, 0, 0},   {"HideEmptyC", 'L', 1, 0, 0},  {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kTrendReportTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                         {nullptr, nullptr, nullptr, 0, 0}};

// ChrtRptID ties a chart to its report, so one report can have several. Colour columns such as
// TitleClr are ten wide, which has room for any unsigned 32-bit value, the largest being
// 4294967295. TitleSz and the other two-wide sizes end at 99.
constexpr FIELD4INFO kReportChartFields[] = {
    {"idRecord", 'N', 10, 0, 0},  {"ChrtRptID", 'N', 10, 0, 0},  {"ChrtPos", 'N', 2, 0, 0},
    {"ChrtTyp", 'N', 2, 0, 0},    {"Title", 'C', 255, 0, 0},     {"TitleSz", 'N', 2, 0, 0},
    {"DataFldID", 'N', 10, 0, 0}, {"TitleClr", 'N', 10, 0, 0},   {"Width", 'N', 5, 0, 0},
    {"Height", 'N', 5, 0, 0},     {"BkgClr", 'N', 10, 0, 0},     {"DatPrvLst", 'M', 10, 0, 0},
    {"PieLbls", 'L', 1, 0, 0},    {"PieLblSz", 'N', 2, 0, 0},    {"PieShwPcts", 'L', 1, 0, 0},
    {"PieLblPos", 'N', 5, 0, 0},  {"PieLblClr", 'N', 10, 0, 0},  {"BarShwGrd", 'L', 1, 0, 0},
    {"BarShowX", 'L', 1, 0, 0},   {"BarShowY", 'L', 1, 0, 0},    {"BarXTtle", 'C', 32, 0, 0},
    {"BarXTtleSz", 'N', 2, 0, 0}, {"BarYTtle", 'C', 32, 0, 0},   {"BarYTtleSz", 'N', 2, 0, 0},
    {"BarAxsLbls", 'L', 1, 0, 0}, {"BarXLblSz", 'N', 2, 0, 0},   {"BarXLblClr", 'N', 10, 0, 0},
    {"BarYLblSz", 'N', 2, 0, 0},  {"BarYLblClr", 'N', 10, 0, 0}, {"BarLblSpc", 'N', 5, 0, 0},
    {"BarDnsty", 'N', 5, 0, 0},   {"BarXTtlClr", 'N', 10, 0, 0}, {"BarYTtlClr", 'N', 10, 0, 0},
    {"BarGrdClr", 'N', 10, 0, 0}, {"BarXClr", 'N', 10, 0, 0},    {"BarYClr", 'N', 10, 0, 0},
    {nullptr, 0, 0, 0, 0}};
// ChrtRptID has no tag, so the index cannot answer which charts a report has; the column itself
// must be compared.
constexpr TAG4INFO kReportChartTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                         {nullptr, nullptr, nullptr, 0, 0}};

// A format row names its report in ChrtRptID, the same column name the chart table uses. FrmtFldID
// is a ten-wide id, while sizes such as FntSz and Width are five wide and end at 99999.
constexpr FIELD4INFO kReportFormatFields[] = {
    {"idRecord", 'N', 10, 0, 0},  {"ChrtRptID", 'N', 10, 0, 0}, {"FrmtFnt", 'N', 2, 0, 0},
    {"FntSz", 'N', 5, 0, 0},      {"FntWt", 'N', 2, 0, 0},      {"FntClr", 'N', 10, 0, 0},
    {"FntBkgClr", 'N', 10, 0, 0}, {"HAlign", 'N', 2, 0, 0},     {"VAlign", 'N', 2, 0, 0},
    {"Width", 'N', 5, 0, 0},      {"Height", 'N', 5, 0, 0},     {"BrdrSz", 'N', 5, 0, 0},
    {"TblBkgClr", 'N', 10, 0, 0}, {"FrmtPad", 'N', 5, 0, 0},    {"FrmtSp", 'N', 5, 0, 0},
    {"FrmtTyp", 'N', 5, 0, 0},    {"PrntTyp", 'N', 5, 0, 0},    {"FrmtFldID", 'N', 10, 0, 0},
    {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kReportFormatTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                          {nullptr, nullptr, nullptr, 0, 0}};

// ConfType decides whose configuration this is: the reader treats 1 as a user's own and fetches
// the column by name in ReadUserRecord, so a rename would show up at run time. Sizes and speeds
// such as RAMSize and CPUSpeed are text, so they cannot be compared as numbers without parsing.
constexpr FIELD4INFO kSystemConfigFields[] = {
    {"idRecord", 'N', 10, 0, 0},   {"ConfType", 'N', 1, 0, 0},    {"SysName", 'C', 32, 0, 0},
    {"Location", 'C', 255, 0, 0},  {"CompModel", 'C', 255, 0, 0}, {"CompBrand", 'C', 255, 0, 0},
    {"CPUType", 'C', 32, 0, 0},    {"CPUSpeed", 'C', 32, 0, 0},   {"HDiskTypt", 'C', 255, 0, 0},
    {"HDiskSize", 'C', 255, 0, 0}, {"RAMSize", 'C', 32, 0, 0},    {"ROMSize", 'C', 32, 0, 0},
    {"OSName", 'C', 63, 0, 0},     {"OSVersion", 'C', 32, 0, 0},  {"VideoName", 'C', 63, 0, 0},
    {"HasMultMon", 'L', 1, 0, 0},  {"HasCDROM", 'L', 1, 0, 0},    {"CDROMModel", 'C', 63, 0, 0},
    {"HasScanr", 'L', 1, 0, 0},    {"ScanrModel", 'C', 63, 0, 0}, {"HasModem", 'L', 1, 0, 0},
    {"ModemModel", 'C', 63, 0, 0}, {"HasPrint", 'L', 1, 0, 0},    {"PrintModel", 'C', 63, 0, 0},
    {"OtherHW", 'C', 255, 0, 0},   {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kSystemConfigTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                          {nullptr, nullptr, nullptr, 0, 0}};

// Desc is a memo here, while filters, user groups and states limit theirs to 255 characters. Code
// that copies a task's description into one of those has to expect longer text.
constexpr FIELD4INFO kTaskFields[] = {
    {"idRecord", 'N', 10, 0, 0},   {"TaskType", 'N', 2, 0, 0},   {"TaskStatus", 'N', 2, 0, 0},
    {"idPriority", 'N', 10, 0, 0}, {"Summary", 'C', 255, 0, 0},  {"VersionDue", 'C', 32, 0, 0},
    {"dateDue", 'T', 8, 0, 0},     {"dateAssign", 'T', 8, 0, 0}, {"idAsgToUsr", 'N', 10, 0, 0},
    {"idAsgByUsr", 'N', 10, 0, 0}, {"Desc", 'M', 10, 0, 0},      {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kTaskTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                  {nullptr, nullptr, nullptr, 0, 0}};

// idTestConf names a row of the system configuration table, and the reader takes 0 as none.
// LoginName has the same 89 characters as loginname in the audit log, and two names of 32 with a
// space between them make 65, the width of fullname there. Widening one side alone would let text
// be cut on the other.
constexpr FIELD4INFO kUserFields[] = {
    {"idRecord", 'N', 10, 0, 0},  {"Active", 'L', 1, 0, 0},     {"idUsrGroup", 'N', 10, 0, 0},
    {"FirstName", 'C', 32, 0, 0}, {"LastName", 'C', 32, 0, 0},  {"LoginName", 'C', 89, 0, 0},
    {"dateLogout", 'T', 8, 0, 0}, {"Notes", 'M', 10, 0, 0},     {"PhoneType1", 'N', 2, 0, 0},
    {"PhoneNum1", 'C', 32, 0, 0}, {"PhoneType2", 'N', 2, 0, 0}, {"PhoneNum2", 'C', 32, 0, 0},
    {"BetaSite", 'L', 1, 0, 0},   {"Company", 'C', 63, 0, 0},   {"Address", 'C', 255, 0, 0},
    {"EMailType", 'N', 2, 0, 0},  {"EMailAddr", 'C', 63, 0, 0}, {"idTestConf", 'N', 10, 0, 0},
    {"IsCustomer", 'L', 1, 0, 0}, {"IsGlobal", 'L', 1, 0, 0},   {nullptr, 0, 0, 0, 0}};
// LoginName has no tag, so this index does not keep two users from having the same one.
constexpr TAG4INFO kUserTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                  {nullptr, nullptr, nullptr, 0, 0}};

// WebTzOff is six wide and a minus sign uses one of the places, so it holds -99999 to 999999.
// NameOrder and WebTzOpt are single digits and have no room for a negative value.
constexpr FIELD4INFO kUserSettingsFields[] = {
    {"idRecord", 'N', 10, 0, 0},  {"NotfSound", 'L', 1, 0, 0},  {"NotfDialog", 'L', 1, 0, 0},
    {"DblClkEdit", 'L', 1, 0, 0}, {"NameOrder", 'N', 1, 0, 0},  {"RecPerPage", 'N', 5, 0, 0},
    {"AsgnInStat", 'L', 1, 0, 0}, {"GrayClosed", 'L', 1, 0, 0}, {"WarnFldRel", 'L', 1, 0, 0},
    {"AftDefAdd", 'N', 2, 0, 0},  {"SCCIUname", 'C', 64, 0, 0}, {"SCCIPwd", 'C', 177, 0, 0},
    {"ProjName", 'C', 255, 0, 0}, {"DBPath", 'C', 255, 0, 0},   {"WebTzOpt", 'N', 1, 0, 0},
    {"WebTzOff", 'N', 6, 0, 0},   {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kUserSettingsTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                          {nullptr, nullptr, nullptr, 0, 0}};

// Notes is limited to 255 characters here but is a memo in the user table. CommDenied, FieldSec
// and EvtDenied are memos, so their lists are not bounded by the width of the row.
constexpr FIELD4INFO kUserGroupFields[] = {
    {"idRecord", 'N', 10, 0, 0},  {"Name", 'C', 32, 0, 0},      {"Desc", 'C', 255, 0, 0},
    {"Notes", 'C', 255, 0, 0},    {"InUsrPopup", 'L', 1, 0, 0}, {"InCstPopup", 'L', 1, 0, 0},
    {"idDefFilt", 'N', 10, 0, 0}, {"OnlyMyAdd", 'L', 1, 0, 0},  {"CommDenied", 'M', 10, 0, 0},
    {"FieldSec", 'M', 10, 0, 0},  {"EvtDenied", 'M', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kUserGroupTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                       {nullptr, nullptr, nullptr, 0, 0}};

// The pair idParent and idChild says which two fields are related, and Rules is a memo so that its
// length can vary from pair to pair.
constexpr FIELD4INFO kFieldRelationshipFields[] = {{"idRecord", 'N', 10, 0, 0},
                                                   {"idParent", 'N', 10, 0, 0},
                                                   {"idChild", 'N', 10, 0, 0},
                                                   {"Rules", 'M', 10, 0, 0},
                                                   {nullptr, 0, 0, 0, 0}};
// Neither side of the pair is indexed. ReadFieldRelationshipsIntoList walks the whole table and
// does not need a seek.
constexpr TAG4INFO kFieldRelationshipTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                               {nullptr, nullptr, nullptr, 0, 0}};

// idDefRec links the file to its issue. FileName takes 255 characters here and 200 in the
// attachment table.
constexpr FIELD4INFO kSccFileFields[] = {{"idRecord", 'N', 10, 0, 0},  {"idDefRec", 'N', 10, 0, 0},
                                         {"FileName", 'C', 255, 0, 0}, {"FixedRev", 'C', 255, 0, 0},
                                         {"dateFixed", 'T', 8, 0, 0},  {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kSccFileTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                     {"tDefRecId", "idDefRec", nullptr, 0, 0},
                                     {nullptr, nullptr, nullptr, 0, 0}};

// ProjPath is a memo, so a path can be longer than the 255 characters that the text columns of
// these tables end at.
constexpr FIELD4INFO kSccProjectFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"ProjPath", 'M', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kSccProjectTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};

// The record id has a meaning of its own here: ReadFieldDisplayNamesIntoList seeks the ids 26001
// to 26029, and the id tells which label the text replaces. Renumbering the rows would lose the
// labels.
constexpr FIELD4INFO kDisplayNameFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"Display", 'C', 255, 0, 0}, {nullptr, 0, 0, 0, 0}};
// The unique key makes sure that a label id has at most one text.
constexpr TAG4INFO kDisplayNameTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                         {nullptr, nullptr, nullptr, 0, 0}};

// The actions a rule carries out are rows of the rule action table. Order is more than a sort key,
// as 0 marks the default rule of a list.
constexpr FIELD4INFO kAutoAssignRuleFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"Name", 'C', 100, 0, 0},    {"RuleType", 'N', 10, 0, 0},
    {"TypeOpt", 'N', 10, 0, 0},  {"FilterID", 'N', 10, 0, 0}, {"Order", 'N', 10, 0, 0},
    {"Disabled", 'L', 1, 0, 0},  {"EventID", 'N', 10, 0, 0},  {nullptr, 0, 0, 0, 0}};
// Order has no tag, so a walk does not return the rules sorted by it.
constexpr TAG4INFO kAutoAssignRuleTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                            {nullptr, nullptr, nullptr, 0, 0}};

// The user is recorded as text in loginname and fullname, not as an id, so renaming the user later
// leaves old entries as they were. changes is a memo, since one entry can describe changes of any
// length.
constexpr FIELD4INFO kAuditLogFields[] = {
    {"idRecord", 'N', 10, 0, 0},    {"datetime", 'T', 8, 0, 0},     {"loginname", 'C', 89, 0, 0},
    {"fullname", 'C', 65, 0, 0},    {"entitytype", 'N', 10, 0, 0},  {"entityid", 'N', 10, 0, 0},
    {"entityiden", 'C', 255, 0, 0}, {"autoreason", 'C', 255, 0, 0}, {"manreason", 'C', 255, 0, 0},
    {"modsource", 'C', 255, 0, 0},  {"modtype", 'C', 255, 0, 0},    {"changes", 'M', 10, 0, 0},
    {"hash", 'C', 255, 0, 0},       {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kAuditLogTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                      {nullptr, nullptr, nullptr, 0, 0}};

// This has the shape of the issue's custom value table, but the owner in idDefEvt is an event.
// CustValue can hold the id of a list item as text, which is why MapResolutionValues in the reader
// rewrites some of these values.
constexpr FIELD4INFO kEventValueFields[] = {{"idRecord", 'N', 10, 0, 0},
                                            {"idDefEvt", 'N', 10, 0, 0},
                                            {"idCustRec", 'N', 10, 0, 0},
                                            {"CustValue", 'C', 255, 0, 0},
                                            {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kEventValueTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                        {"tDEvtRecId", "idDefEvt", nullptr, 0, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};

// The issue's id is in ParentID here, not in idDefRec as in the other child tables. TimeSpent is
// twenty wide with two decimals; the point and the decimals take three places, leaving seventeen
// for the digits before it and a sign.
constexpr FIELD4INFO kDefectEventFields[] = {
    {"idRecord", 'N', 10, 0, 0},  {"ParentID", 'N', 10, 0, 0},   {"EvtDefID", 'N', 10, 0, 0},
    {"OrderNum", 'N', 5, 0, 0},   {"EvtMUParnt", 'N', 10, 0, 0}, {"idUser", 'N', 10, 0, 0},
    {"dateEvent", 'T', 8, 0, 0},  {"Notes", 'M', 10, 0, 0},      {"AsgndUsers", 'M', 10, 0, 0},
    {"TimeSpent", 'F', 20, 2, 0}, {"RsltState", 'N', 10, 0, 0},  {"RelVersion", 'M', 10, 0, 0},
    {"GenByType", 'N', 2, 0, 0},  {"CreatorID", 'N', 10, 0, 0},  {"DefAsgEff", 'N', 2, 0, 0},
    {"OvrWF", 'L', 1, 0, 0},      {"OvrWFUsrID", 'N', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};
// The tag name matches the other child tables while the key is ParentID, so searching by tag name
// works alike for them and searching by column name does not.
constexpr TAG4INFO kDefectEventTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                         {"tDefRecId", "ParentID", nullptr, 0, 0},
                                         {nullptr, nullptr, nullptr, 0, 0}};

// Rows belong to the kind of record given in EntityType, and an event row points here with
// EvtDefID. RsltStates is a memo, so it is not held to a fixed length.
constexpr FIELD4INFO kEventDefinitionFields[] = {
    {"idRecord", 'N', 10, 0, 0},    {"EntityType", 'N', 10, 0, 0}, {"Name", 'C', 32, 0, 0},
    {"Desc", 'C', 255, 0, 0},       {"Active", 'L', 1, 0, 0},      {"Order", 'N', 10, 0, 0},
    {"Inform", 'L', 1, 0, 0},       {"AllowAttch", 'L', 1, 0, 0},  {"TimeTrk", 'L', 1, 0, 0},
    {"TimeTrkOpt", 'N', 2, 0, 0},   {"AssignEff", 'N', 2, 0, 0},   {"RsltStates", 'M', 10, 0, 0},
    {"QkLinkIcon", 'C', 255, 0, 0}, {"EventIcon", 'M', 10, 0, 0},  {"IncEvtIcon", 'L', 1, 0, 0},
    {"EvtIconNm", 'C', 255, 0, 0},  {"EvtIncRel", 'L', 1, 0, 0},   {nullptr, 0, 0, 0, 0}};
// Many definitions share an EntityType, so this key must accept repeats: ReadWorkflowDefinition
// seeks one type and steps through the run of equal keys.
constexpr TAG4INFO kEventDefinitionTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                             {"tEntityType", "EntityType", nullptr, 0, 0},
                                             {nullptr, nullptr, nullptr, 0, 0}};

// Two different ids describe a field: idRecord is the row's own and FieldID is a separate number.
// The reader looks up the owner of a custom field item by the record id, so the two must not be
// exchanged.
constexpr FIELD4INFO kFieldDefinitionFields[] = {
    {"idRecord", 'N', 10, 0, 0},   {"EntityType", 'N', 10, 0, 0}, {"EntityRID", 'N', 10, 0, 0},
    {"FieldID", 'N', 10, 0, 0},    {"Position", 'N', 5, 0, 0},    {"FieldCode", 'C', 255, 0, 0},
    {"FieldType", 'N', 5, 0, 0},   {"FieldOpts", 'N', 10, 0, 0},  {"AttFlag", 'N', 10, 0, 0},
    {"ShortName", 'C', 255, 0, 0}, {"LongName", 'C', 255, 0, 0},  {"WebCode", 'C', 255, 0, 0},
    {"MaxSize", 'N', 5, 0, 0},     {"Active", 'L', 1, 0, 0},      {"EdtReqDflt", 'L', 1, 0, 0},
    {"DefaultVal", 'N', 10, 0, 0}, {"AllowDeflt", 'L', 1, 0, 0},  {"Required", 'L', 1, 0, 0},
    {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kFieldDefinitionTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                             {"tEntType", "EntityType", nullptr, 0, 0},
                                             {nullptr, nullptr, nullptr, 0, 0}};

// Both dates are date-times. DefectID and UserID are plain numbers without a tag, so the links of
// one issue cannot be found by a seek.
constexpr FIELD4INFO kHyperlinkFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"DTCreated", 'T', 8, 0, 0},   {"UserID", 'N', 10, 0, 0},
    {"DefectID", 'N', 10, 0, 0}, {"NmTimesUsd", 'N', 10, 0, 0}, {"DTLastLogn", 'T', 8, 0, 0},
    {"Other", 'C', 10, 0, 0},    {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kHyperlinkTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                       {nullptr, nullptr, nullptr, 0, 0}};

// OwnerID is the user whose rule this is. What the rule does is not in the row: its actions are in
// the rule action table under this row's idRecord.
constexpr FIELD4INFO kNotifyRuleFields[] = {
    {"idRecord", 'N', 10, 0, 0},  {"Name", 'C', 100, 0, 0},     {"OwnerID", 'N', 10, 0, 0},
    {"RuleType", 'N', 10, 0, 0},  {"TypeOpt", 'N', 10, 0, 0},   {"FilterID", 'N', 10, 0, 0},
    {"Order", 'N', 10, 0, 0},     {"Disabled", 'L', 1, 0, 0},   {"EmailID", 'N', 10, 0, 0},
    {"OwnChanges", 'L', 1, 0, 0}, {"OnlyIfAsgn", 'L', 1, 0, 0}, {nullptr, 0, 0, 0, 0}};
// ReadNotifyRulesManagerFor seeks the owner and steps through equal keys, so an owner may have any
// number of rules.
constexpr TAG4INFO kNotifyRuleTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                        {"tOwnerID", "OwnerID", nullptr, 0, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};

// A rule is named by OwnrTblID and OwnrRuleID together, because notification and auto-assignment
// rules are numbered separately and the same id can occur in both. ActOpStr is a memo; for user
// list actions the reader parses it as ids with commas between them.
constexpr FIELD4INFO kRuleActionFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"OwnrTblID", 'N', 100, 0, 0}, {"OwnrRuleID", 'N', 10, 0, 0},
    {"ActType", 'N', 10, 0, 0},  {"ActTarget", 'N', 10, 0, 0},  {"ActOpULong", 'N', 10, 0, 0},
    {"ActOpStr", 'M', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};
// The owning table is not in the key, so a seek on rule 3 finds the actions of a notification rule
// 3 and an auto-assignment rule 3 alike. The reader sorts them out row by row.
constexpr TAG4INFO kRuleActionTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                        {"tRuleRecID", "OwnrRuleID", nullptr, 0, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};

// There is no owner column: idRecord is itself the user's record id, or 2147483647 for the
// project's own options. That largest 32-bit value has ten digits and just fits the column.
constexpr FIELD4INFO kSpellCheckFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"dmtlex", 'M', 10, 0, 0},  {"spellopt", 'N', 10, 0, 0},
    {"language", 'N', 10, 0, 0}, {"lexsrch", 'N', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kSpellCheckTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};

// EntityType says which kind of record the state is for, so states of several kinds can share the
// table.
constexpr FIELD4INFO kStateFields[] = {{"idRecord", 'N', 10, 0, 0}, {"EntityType", 'N', 10, 0, 0},
                                       {"Name", 'C', 32, 0, 0},     {"Desc", 'C', 255, 0, 0},
                                       {"Active", 'L', 1, 0, 0},    {"Order", 'N', 10, 0, 0},
                                       {"Attrib", 'N', 2, 0, 0},    {"OnlyAssign", 'L', 1, 0, 0},
                                       {"MultiRule", 'N', 2, 0, 0}, {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kStateTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                   {"tEntityType", "EntityType", nullptr, 0, 0},
                                   {nullptr, nullptr, nullptr, 0, 0}};

// EventIDs and RsltStPrty are memos, so the number of entries they list is not limited by the row.
// StateRecID is the link to a row of the state table.
constexpr FIELD4INFO kTransitionFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"EntityType", 'N', 10, 0, 0}, {"StateRecID", 'N', 10, 0, 0},
    {"IsDefault", 'L', 1, 0, 0}, {"EventIDs", 'M', 10, 0, 0},   {"RsltStPrty", 'M', 10, 0, 0},
    {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kTransitionTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                        {"tEntityType", "EntityType", nullptr, 0, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};

#undef NB_VER60_REPORT_FIELDS

}  // namespace nb_ver60_layouts
