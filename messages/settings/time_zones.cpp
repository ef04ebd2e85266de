#include "messages/settings/time_zones.h"

#include "common/dropdown_data.h"

const NBTimeZone kTimeZones[kTimeZoneCount] = {
    {-43200, "(GMT -12:00) Eniwetok, Kwajalein"},
    {-39600, "(GMT -11:00) Midway Island, Samoa"},
    {-36000, "(GMT -10:00) Hawaii"},
    {-32400, "(GMT -9:00) Alaska"},
    {-28800, "(GMT -8:00) Pacific Time (US &amp; Canada); Tijuana"},
    {-25200, "(GMT -7:00) Mountain Time (US &amp; Canada); Arizona"},
    {-21600, "(GMT -6:00) Central Time (US &amp; Canada); Mexico City, Tegucigalpa"},
    {-18000, "(GMT -5:00) Eastern Time (US &amp; Canada); Bogota, Lima, Quito"},
    {-14400, "(GMT -4:00) Atlantic Time (Canada); Caracas, La Paz"},
    {-12600, "(GMT -3:30) Newfoundland"},
    {-10800, "(GMT -3:00) Brasilia, Buenos Aires, Georgetown"},
    {-7200, "(GMT -2:00) Mid-Atlantic"},
    {-3600, "(GMT -1:00) Azores, Cape Verde Islands"},
    {0, "(GMT) Greenwich Mean Time: Dublin, Edinburgh, Lisbon, London"},
    {3600, "(GMT +1:00) Amsterdam, Madrid, Paris, Berlin, Rome, Stockholm"},
    {7200, "(GMT +2:00) Athens, Istanbul, Minsk, Cairo, Pretoria, Helsinki, Israel"},
    {10800, "(GMT +3:00) Baghdad, Kuwait, Moscow, St. Petersburg, Volgograd"},
    {12600, "(GMT +3:30) Tehran"},
    {14400, "(GMT +4:00) Abu Dhabi, Muscat, Baku, Tbilisi"},
    {16200, "(GMT +4:30) Kabul"},
    {18000, "(GMT +5:00) Ekaterinburg, Islamabad, Karachi, Tashkent"},
    {19800, "(GMT +5:30) New Delhi"},
    {21600, "(GMT +6:00) Almaty, Dhaka, Colombo"},
    {25200, "(GMT +7:00) Bangkok, Hanoi, Jakarta"},
    {28800, "(GMT +8:00) Beijing, Perth, Singapore, Taipei"},
    {32400, "(GMT +9:00) Osaka, Sapporo, Tokyo, Seoul, Yakutsk"},
    {34200, "(GMT +9:30) Adelaide, Darwin"},
    {36000, "(GMT +10:00) Canberra, Port Moresby, Hobart, Vladivostok"},
    {39600, "(GMT +11:00) Magadan, Solomon Islands, New Caledonia"},
    {43200, "(GMT +12:00) Auckland, Wellington, Fiji, Kamchatka, Marshall Islands"},
};

void NBFillTimeZones(CNBDropdownData& zones) {
    for (const NBTimeZone& zone : kTimeZones) {
        zones.InsertItem(-1, zone.nOffsetSeconds, zone.pszName);
    }
}
