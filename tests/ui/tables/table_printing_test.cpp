// Printed tables, read back from the PDF file by Ghostscript.
#include "ui/tables/table_printing.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "core/model/unit_search.h"
#include "platform/answers.h"
#include "platform/detail/native.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta::ui {
namespace {

/// The text of each page, as Ghostscript extracts it into a file for each page.
std::vector<std::string> PageTexts(const std::filesystem::path& pdf)
{
    namespace fs = std::filesystem;
    const fs::path folder = pdf.parent_path() / "pages";
    fs::remove_all(folder);
    fs::create_directory(folder);
    const std::string command = fmt::format("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile='{}' '{}'",
                                            (folder / "%03d.txt").string(), pdf.string());
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::string> pages;
    for (int page = 1; fs::exists(folder / fmt::format("{:03}.txt", page)); ++page) {
        std::ifstream file{folder / fmt::format("{:03}.txt", page)};
        pages.emplace_back(std::istreambuf_iterator<char>{file}, std::istreambuf_iterator<char>{});
    }
    return pages;
}

/// The numbers of the table lines on a page: the lines of text that begin with a number and the unit's name.
std::vector<int> PrintedLineNumbers(const std::string& page, const Model& model)
{
    std::vector<int> numbers;
    std::istringstream lines{page};
    static const std::regex row{R"(^\s*(\d+)\s+(\S+)\s+([A-Z]+)\s)"};
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, row)) continue;
        const int number = std::stoi(match[1]);
        if (number < 1 || number > model.Lattice.UnitCount) continue;
        EXPECT_EQ(match[2].str(), model.Lattice.UnitName[number].View()) << line;
        EXPECT_EQ(match[3].str(), model.Lattice.UnitType[number].View()) << line;
        numbers.push_back(number);
    }
    return numbers;
}

struct Printout {
    std::vector<std::string> Pages;
    int LinesPerPage = 0;
};

Printout Print(const Model& model, const TableKind& table, const PrintChoice& choice, const test::ScratchFolder& folder)
{
    const std::filesystem::path pdf = folder / "table.pdf";
    platform::detail::RedirectPrinting(pdf.string());
    const PrinterMetrics metrics = PreparePrinterPage(platform::PrinterPageBounds(), PageMargins{}, "PD");
    std::unique_ptr<PrintedPages> pages = PrintedPages::Begin(nullptr, "PrintTable");
    EXPECT_TRUE(pages);
    if (!pages) return {};
    EXPECT_TRUE(PrintTablePages(*pages, metrics, model, table, choice));
    EXPECT_TRUE(pages->End());
    platform::detail::RedirectPrinting("");
    return {PageTexts(pdf), PrintedLinesPerPage(metrics)};
}

Model SolvedFodo()
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    SetMode(model.State, Mode::Ring);
    SetResultValid(model, Result::Matrices);
    SetResultValid(model, Result::Geometry);
    SetResultValid(model, Result::Twiss);
    return model;
}

TEST(TablePrinting, EachChosenLineStandsOnceOnEachColumnPageInOrderWithAndWithoutAFilter)
{
    const Model model = SolvedFodo();
    const std::optional<TableKind> table = DescribeTable(model, TableOf(Result::Twiss));
    ASSERT_TRUE(table);
    test::ScratchFolder folder;
    UnitKindFilter quadrupoles{.AllUnitsShown = false, .Quadrupoles = true};
    for (const UnitKindFilter& filter : {UnitKindFilter{}, quadrupoles}) {
        SCOPED_TRACE(filter.AllUnitsShown ? "all units" : "quadrupoles");
        PrintChoice choice{.FirstLine = 3, .LastLine = 300, .ColumnPages = {true, false, true, true}, .Filter = filter};
        const Printout printout = Print(model, *table, choice, folder);
        ASSERT_GT(printout.LinesPerPage, 2);

        std::vector<int> expected;
        for (int line = choice.FirstLine; line <= choice.LastLine; ++line) {
            if (!LineLeftOut(model, *table, choice, line)) expected.push_back(line);
        }
        // Blocks of one line less than a page holds, then of a whole page; three column pages each (the kind has no
        // page D), and no page more.
        const int lp = printout.LinesPerPage;
        const int count = static_cast<int>(expected.size());
        const int blocks = count < lp ? 1 : 1 + (count - (lp - 1) + lp - 1) / lp;
        ASSERT_EQ(printout.Pages.size(), 2u * blocks);
        std::vector<int> seen;
        for (int block = 0; block < blocks; ++block) {
            const std::vector<int> a = PrintedLineNumbers(printout.Pages[2 * block], model);
            EXPECT_EQ(PrintedLineNumbers(printout.Pages[2 * block + 1], model), a);
            EXPECT_NE(printout.Pages[2 * block].find(fmt::format("{}A", block + 1)), std::string::npos);
            EXPECT_NE(printout.Pages[2 * block + 1].find(fmt::format("{}C", block + 1)), std::string::npos);
            EXPECT_NE(printout.Pages[2 * block].find("Beta-x"), std::string::npos);
            EXPECT_NE(printout.Pages[2 * block + 1].find("dDz/ds"), std::string::npos);
            EXPECT_LE(static_cast<int>(a.size()), block == 0 ? lp - 1 : lp);
            seen.insert(seen.end(), a.begin(), a.end());
        }
        EXPECT_EQ(seen, expected);
    }
}

/// Each run of text on the first page of the PDF, with its width in tenths of a point, as Ghostscript measures it.
std::vector<std::pair<std::string, int>> FirstPageRuns(const std::filesystem::path& pdf)
{
    const std::filesystem::path xml = pdf.parent_path() / "runs.xml";
    const std::string command = fmt::format(
        "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -r720 -dTextFormat=1 -dFirstPage=1 "
        "-dLastPage=1 -sOutputFile='{}' '{}'",
        xml.string(), pdf.string());
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file{xml};
    const std::string text{std::istreambuf_iterator<char>{file}, std::istreambuf_iterator<char>{}};
    static const std::regex span{R"re(<span bbox="(\d+) \d+ (\d+) \d+"[^>]*>([\s\S]*?)</span>)re"};
    static const std::regex character{R"re(c="([^"]*)")re"};
    std::vector<std::pair<std::string, int>> runs;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), span); it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[3];
        std::string run;
        for (auto c = std::sregex_iterator(body.begin(), body.end(), character); c != std::sregex_iterator(); ++c) {
            run += (*c)[1];
        }
        runs.emplace_back(run, std::stoi((*it)[2]) - std::stoi((*it)[1]));
    }
    return runs;
}

// Printed values kept the blanks that pad them to their field, and every number on paper was drawn narrowed to
// 80 to 90 % of its width: each digit of a value is as wide as the digits of the line numbers beside it.
TEST(TablePrinting, ValuesAreDrawnAtTheirFullWidth)
{
    const Model model = SolvedFodo();
    const std::optional<TableKind> table = DescribeTable(model, TableOf(Result::Twiss));
    ASSERT_TRUE(table);
    test::ScratchFolder folder;
    const PrintChoice choice{.FirstLine = 1, .LastLine = 40, .ColumnPages = {true, false, false, false}};
    Print(model, *table, choice, folder);
    const auto runs = FirstPageRuns(folder / "table.pdf");
    // A digit of the line numbers 1 to 9; a point is half as wide and a minus 0.6 of it in this font.
    double digit = 0;
    int digits = 0;
    for (const auto& [run, width] : runs) {
        if (run.size() == 1 && std::isdigit(static_cast<unsigned char>(run[0]))) {
            digit += width;
            ++digits;
        }
    }
    ASSERT_GT(digits, 5);
    digit /= digits;
    static const std::regex number{R"(^-?\d+\.\d+$)"};
    int values = 0;
    for (const auto& [run, width] : runs) {
        if (!std::regex_match(run, number)) continue;
        ++values;
        const double natural = digit * (static_cast<double>(run.size()) - 0.5 - (run[0] == '-' ? 0.4 : 0.0));
        EXPECT_GT(width, 0.97 * natural) << run;
    }
    EXPECT_GT(values, 100);
}

TEST(TablePrinting, ATableOfMoreLinesThanUnitsPrintsThemAllWithoutNames)
{
    // As the separatrix table: 665 lines of points, which belong to no unit.
    const Model model = test::ModelOf(std::vector<Unit>(10, test::Drift("D", 1)));
    std::vector<double> values(700);
    for (int k = 0; k < 700; ++k) values[k] = 1000.0 + k;
    TableKind table{
        .DisplayKind = TableOf(Result::Maps), .Title = "SEPARATRICES", .LastLine = 665, .LastPaintedLine = 665};
    table.Columns.push_back({.Heading = {"x1", "[m]"}, .Decimals = 1, .Value = [&values](const CellPlace& place) {
                                 return CellValue{values[place.Line - 1]};
                             }});
    test::ScratchFolder folder;
    const Printout printout = Print(model, table, PrintChoice{.FirstLine = 1, .LastLine = 665}, folder);
    std::vector<int> numbers;
    for (const std::string& page : printout.Pages) {
        std::istringstream lines{page};
        static const std::regex row{R"(^\s*(\d+)\s+(\d+)\.0\s*$)"};
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (!std::regex_search(line, match, row)) continue;
            EXPECT_EQ(std::stoi(match[2]), 999 + std::stoi(match[1])) << line;
            numbers.push_back(std::stoi(match[1]));
        }
    }
    ASSERT_EQ(numbers.size(), 665u);
    for (int k = 1; k <= 665; ++k) EXPECT_EQ(numbers[k - 1], k);
}

TEST(TablePrinting, AJobThatCannotStartIsReported)
{
    test::ScratchFolder folder;
    platform::detail::RedirectPrinting((folder / "no such folder" / "table.pdf").string());
    const testing::Answers answers{{testing::Pressing("OK")}};
    EXPECT_FALSE(PrintedPages::Begin(nullptr, "PrintTable"));
    platform::detail::RedirectPrinting("");
    EXPECT_EQ(answers.Captions(), std::vector<std::string>{"NO ACTION!"});
}

TEST(TablePrinting, MarginsThatLeaveNoRoomAreRefused)
{
    const platform::Rect page{0, 0, 2480, 3508};  // A4 at 300 dpi
    EXPECT_TRUE(LeavesRoomForTable(PreparePrinterPage(page, PageMargins{}, "PD")));
    const PageMargins tooWide{.Left = 105, .Right = 104}, tooHigh{.Top = 140, .Bottom = 140};
    EXPECT_FALSE(LeavesRoomForTable(PreparePrinterPage(page, tooWide, "PD")));
    EXPECT_FALSE(LeavesRoomForTable(PreparePrinterPage(page, tooHigh, "PD")));
    // 20 mm margins on A4: about 2008 pixels of printed width and table lines of about 40 pixels.
    const PrinterMetrics metrics = PreparePrinterPage(page, PageMargins{}, "PD");
    EXPECT_NEAR(metrics.PrintWidth, 2008, 2);
    EXPECT_EQ(metrics.Step100, 20);
}

TEST(TablePrinting, AGraphTooHighForItsPageIsNarrowedAboutTheCentre)
{
    const platform::Rect landscape{0, 0, 3508, 2480};
    const PrinterMetrics table = PreparePrinterPage(landscape, PageMargins{}, "PD");
    const PrinterMetrics graph = PreparePrinterPage(landscape, PageMargins{}, "GT");
    EXPECT_LT(graph.PrintWidth, table.PrintWidth);
    EXPECT_NEAR(graph.MarginLeftPx - table.MarginLeftPx, graph.MarginRightPx - table.MarginRightPx, 1);
    // The plot, 0.87 of its width high, fills the printable height.
    EXPECT_NEAR(0.87 * graph.PrintWidth, 2480 - table.MarginTopPx - table.MarginBottomPx, 2);
}

}  // namespace
}  // namespace kesta::ui
