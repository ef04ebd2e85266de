#pragma once
// NBDBOPTN on the native engine: the options of one project, read into and
// saved from CNBDbOptions by walking its option table.
//
//     CCbDbTblNimbraDbOptions options;
//     options.Initialize(&connMgr);
//     options.OpenTable(false);
//     options.SetNextDefectNumber(1000);

#include "serverbase/codebase/cb_options_tables.h"
#include "serverbase/tables/options_columns.h"

class CCbDbTblNimbraDbOptions : public CCbDbTblOptionsGeneric,
                                public CNimbraDbOptionsColumns<CCbDbTblNimbraDbOptions> {
public:
    CCbDbTblNimbraDbOptions() : CCbDbTblOptionsGeneric(kDesc) {}

    // A new project's values: every option but 87 and 88, set back on a
    // filled table.
    void InsertDefaultRecords() override { InsertDbOptionDefaults(); }

    bool ReadStoredOption(int32_t number, CNBString& value) override {
        return ReadOption(number, [&] { ValueColumn().GetString(value); });
    }

    static constexpr CTableDesc kDesc = MakeTableDesc<CNimbraDbOptionsDesc>();
};
