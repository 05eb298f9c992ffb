#pragma once

#include "app/print/GridPrinter.h"
#include "app/print/PrintJob.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A4 portrait in points, the paper the tests print on.
inline QSizeF A4Points() {
    return QPageSize(QPageSize::A4).size(QPageSize::Point);
}

// Prints every page of grid into a PDF file on A4.
inline void RenderPdf(const TGridPrinter& grid, const std::string& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    ASSERT_TRUE(PrintPages(grid, printer, 1, grid.PageCount()));
}

// The text of each page as pdftotext lays it out, empty lines left out.
inline std::vector<std::vector<std::string>> PdfPages(const std::string& pdf) {
    const std::string text = pdf + ".txt";
    const std::string command = "pdftotext -layout '" + pdf + "' '" + text + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(text);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    for (char c : all.str()) {
        if (c == '\f' || c == '\n') {
            if (line.find_first_not_of(' ') != std::string::npos)
                pages.back().push_back(line);
            line.clear();
            if (c == '\f')
                pages.emplace_back();
        } else {
            line += c;
        }
    }
    if (pages.back().empty())
        pages.pop_back();
    return pages;
}

// The words of a line, in order.
inline std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// A word of a PDF page with its box in points from the page's top left corner.
struct TPdfWord {
    std::string Text;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The words of each page, as pdftotext -bbox finds them.
inline std::vector<std::vector<TPdfWord>> PdfWords(const std::string& pdf) {
    const std::string html = pdf + ".html";
    const std::string command = "pdftotext -bbox '" + pdf + "' '" + html + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(html);
    std::vector<std::vector<TPdfWord>> pages;
    const auto number = [](const std::string& line, const char* key) {
        const size_t at = line.find(std::string(key) + "=\"");
        return at == std::string::npos ? 0.0 : std::stod(line.substr(at + std::string(key).size() + 2));
    };
    for (std::string line; std::getline(in, line);) {
        if (line.find("<page ") != std::string::npos)
            pages.emplace_back();
        const size_t open = line.find("<word ");
        if (open == std::string::npos || pages.empty())
            continue;
        const size_t start = line.find('>', open) + 1;
        pages.back().push_back({line.substr(start, line.find("</word>") - start), number(line, "xMin"),
                                number(line, "yMin"), number(line, "xMax"), number(line, "yMax")});
    }
    return pages;
}
