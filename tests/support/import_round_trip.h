#pragma once
// Generated issue lines for the text import (102) and the comparison of an
// interchange export (122) with them, field by field, through libxml2.
//
//     std::map<std::string, SSourceLine> lines;   // by reference
//     for (int32_t n = 1; n <= kRoundTripLines; ++n) { ... Generated(n).Line() ... }
//     EXPECT_EQ(NBCompareExportWithLines(path, lines), kRoundTripLines);

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nb_round_trip_test {

constexpr int32_t kRoundTripLines = 1000;
// summary, reference, product, type, version found, description, found by
inline const std::vector<int32_t> kRoundTripColumns = {2, 25, 3, 4, 12, 54, 9};

struct SSourceLine {
    std::string summary, reference, product, type, version, description, foundLast, foundFirst;
    std::string Line() const {
        return summary + "\t" + reference + "\t" + product + "\t" + type + "\t" + version + "\t\"" +
               description + "\"\t" + foundLast + ", " + foundFirst;
    }
};

// Latin-1 bytes as libxml2 hands them back, in UTF-8.
inline std::string Utf8(const std::string& latin1) {
    std::string out;
    for (const unsigned char c : latin1) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline SSourceLine Generated(int32_t n) {
    const std::string k = std::to_string(n);
    SSourceLine line;
    line.summary = "Round trip " + k + (n % 7 == 0 ? " & <markup> caf\xe9" : "");
    line.reference = "REF-" + k;
    line.product = "Product " + std::to_string(n % 5);
    line.type = n % 2 == 0 ? "Bug" : "Request";
    line.version = "1." + std::to_string(n % 3);
    line.description = "First line of " + k + "\r\nsecond, with a comma";
    line.foundLast = "Finder" + std::to_string(n % 10);
    line.foundFirst = "Fay";
    return line;
}

inline xmlNodePtr Child(xmlNodePtr parent, const char* name) {
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST name) == 0) {
            return child;
        }
    }
    return nullptr;
}

inline std::string ChildText(xmlNodePtr parent, const char* name) {
    xmlNodePtr child = Child(parent, name);
    if (child == nullptr) {
        return "<missing " + std::string(name) + ">";
    }
    xmlChar* text = xmlNodeGetContent(child);
    std::string value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return value;
}

// Each issue of the exported file compared with its line (found by its
// reference); the number of issues compared. Issues without a line fail.
inline int32_t NBCompareExportWithLines(const std::string& path,
                                        const std::map<std::string, SSourceLine>& lines) {
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr);
    if (doc == nullptr) {
        return 0;
    }
    int32_t compared = 0;
    for (xmlNodePtr issue = xmlDocGetRootElement(doc)->children; issue != nullptr;
         issue = issue->next) {
        if (issue->type != XML_ELEMENT_NODE) {
            continue;
        }
        const auto found = lines.find(ChildText(issue, "reference"));
        EXPECT_NE(found, lines.end()) << ChildText(issue, "summary");
        if (found == lines.end()) {
            continue;
        }
        const SSourceLine& line = found->second;
        SCOPED_TRACE(line.reference);
        EXPECT_EQ(ChildText(issue, "summary"), Utf8(line.summary));
        EXPECT_EQ(ChildText(issue, "product"), line.product);
        EXPECT_EQ(ChildText(issue, "type"), line.type);
        EXPECT_EQ(ChildText(issue, "creation-method"), "Text file import");
        xmlNodePtr record = Child(issue, "reported-by-record");
        EXPECT_NE(record, nullptr);
        if (record == nullptr) {
            continue;
        }
        EXPECT_EQ(ChildText(record, "version-found"), line.version);
        // A reader turns the CR LF the file keeps into LF.
        std::string description = line.description;
        description.replace(description.find("\r\n"), 2, "\n");
        EXPECT_EQ(ChildText(record, "description"), description);
        xmlNodePtr finder = Child(record, "found-by");
        EXPECT_NE(finder, nullptr);
        if (finder != nullptr) {
            EXPECT_EQ(ChildText(finder, "last-name"), line.foundLast);
            EXPECT_EQ(ChildText(finder, "first-name"), line.foundFirst);
        }
        ++compared;
    }
    xmlFreeDoc(doc);
    return compared;
}

}  // namespace nb_round_trip_test
