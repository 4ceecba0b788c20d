// Feeds arbitrary text to the template engine as a template: cutting into lines, the left-out
// blocks, finding and replacing tag lines, and writing the result, whole and streamed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/template_lines.h"
#include "support/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kestrun;
    fuzz::clear_scratch_folder();
    TemplateLines lines;
    parse_template_text(std::string_view(reinterpret_cast<const char*>(data), size), lines);

    // The tags the KML export fills, and a tag made of the first line's own text.
    std::vector<std::string> tags = {"<!-- tag1,filename -->", "<!-- tag1b,linecolor -->",
                                     "<!-- tag1,LngLat -->", "<!-- tag2,Start Placemark-->",
                                     "<!-- tag3,Finish Placemark-->"};
    if (!lines.lines.empty() && !lines.lines.front().empty())
        tags.push_back(lines.lines.front().substr(0, 8));
    for (std::size_t i = 0; i < tags.size(); ++i) {
        std::vector<std::string> generated(i % 3, "generated " + std::to_string(i));
        replace_template_tag(lines, tags[i], std::move(generated));
    }
    find_template_line(&lines, "");
    find_template_line(nullptr, "x");

    const std::string folder = fuzz::scratch_folder();
    write_template_lines(folder + "/whole.kml", &lines);
    const int64_t index = find_template_line(&lines, "<");
    write_template_lines_streaming(folder + "/streamed.kml", &lines, index,
                                   [](const TextSink& sink) {
                                       sink("1.0,2.0,3");
                                       sink("\r\n4.0,5.0,6");
                                   });
    return 0;
}
