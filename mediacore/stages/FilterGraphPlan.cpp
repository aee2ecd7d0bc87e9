/*
 * Records a filter graph as plain data: nodes in insertion order, each named by filter and index,
 * and links between numbered pads. append grows one main chain through _tail, while add and
 * appendTo make side branches that leave the tail alone. Sources, stills and sinks are not stored
 * but found from each node's filter name and still pointer, so they follow the current nodes in
 * index order. chain and describe walk output pad 0 from the sources to list the graph for tests
 * and error messages.
 */
#include "FilterGraphPlan.h"

#include <cstdio>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace mediacore {

int FilterGraphPlan::add(const std::string& filter, Options options) {
    Node node;
    // The index suffix keeps names unique when a filter repeats, e.g. an hflip added as node 2 is
    // named "hflip_2".
    node.name = filter + "_" + std::to_string(_nodes.size());
    node.filter = filter;
    node.options = std::move(options);
    _nodes.push_back(std::move(node));
    // The index stays valid because nodes are only ever appended.
    return static_cast<int>(_nodes.size()) - 1;
}

void FilterGraphPlan::link(int from, int to, int fromPad, int toPad) {
    // Link's fields run from, fromPad, to, toPad, so the arguments are reordered here.
    _links.push_back({from, fromPad, to, toPad});
}

int FilterGraphPlan::append(const std::string& filter, Options options) {
    int node = add(filter, std::move(options));
    // The first appended node has no tail to follow and becomes the chain's unlinked head.
    if (_tail >= 0)
        link(_tail, node);
    _tail = node;
    return node;
}

int FilterGraphPlan::addStill(std::shared_ptr<AVFrame> frame) {
    const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame->format));
    // A still is an ordinary buffer with a microsecond time base and square pixels; an unnamed
    // pixel format falls back to rgba.
    int node = add("buffer", {{"video_size", std::to_string(frame->width) + "x" + std::to_string(frame->height)},
                              {"pix_fmt", format ? format : "rgba"},
                              {"time_base", "1/1000000"},
                              {"pixel_aspect", "1/1"}});
    // pts 0 places the picture at the graph's start; this writes into the shared frame itself.
    frame->pts = 0;
    // Setting still is what moves this buffer out of sources() and into stills().
    _nodes[node].still = std::move(frame);
    return node;
}

int FilterGraphPlan::appendTo(int node, const std::string& filter, Options options) {
    int next = add(filter, std::move(options));
    // Unlike append, _tail is not moved, so the main chain continues from where it was.
    link(node, next);
    return next;
}

std::string FilterGraphPlan::seconds(int64_t microseconds) {
    char text[48];
    // For example, 1500000 µs gives "1.500000".
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(microseconds) / 1e6);
    return text;
}

std::vector<int> FilterGraphPlan::sources() const {
    std::vector<int> found;
    // A buffer holding a still is left out because FilterGraph feeds it itself.
    for (size_t i = 0; i < _nodes.size(); ++i)
        if ((_nodes[i].filter == "buffer" || _nodes[i].filter == "abuffer") && !_nodes[i].still)
            found.push_back(static_cast<int>(i));
    return found;
}

std::vector<int> FilterGraphPlan::stills() const {
    std::vector<int> found;
    for (size_t i = 0; i < _nodes.size(); ++i)
        if (_nodes[i].still)
            found.push_back(static_cast<int>(i));
    return found;
}

std::vector<int> FilterGraphPlan::sinks() const {
    std::vector<int> found;
    for (size_t i = 0; i < _nodes.size(); ++i)
        if (_nodes[i].filter == "buffersink" || _nodes[i].filter == "abuffersink")
            found.push_back(static_cast<int>(i));
    return found;
}

int FilterGraphPlan::find(const std::string& filter, int from) const {
    // A negative start is treated as 0.
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < _nodes.size(); ++i)
        if (_nodes[i].filter == filter)
            return static_cast<int>(i);
    return -1;
}

int FilterGraphPlan::count(const std::string& filter) const {
    int n = 0;
    for (const Node& node : _nodes)
        n += node.filter == filter;
    return n;
}

std::string FilterGraphPlan::option(int node, const std::string& key) const {
    // An index outside the plan gives the same empty result as an unset option.
    if (node < 0 || node >= static_cast<int>(_nodes.size()))
        return {};
    // If a key was given twice, the first value wins.
    for (const auto& [name, value] : _nodes[node].options)
        if (name == key)
            return value;
    return {};
}

int FilterGraphPlan::next(int node) const {
    // The first link leaving pad 0 wins; a node whose pad 0 feeds nothing returns -1 and ends the
    // walks.
    for (const Link& l : _links)
        if (l.from == node && l.fromPad == 0)
            return l.to;
    return -1;
}

std::vector<std::string> FilterGraphPlan::chain(int source) const {
    std::vector<std::string> names;
    auto all = sources();
    // source is a position in sources(), not a node index.
    if (source < 0 || source >= static_cast<int>(all.size()))
        return names;
    int node = all[source];
    // A plan is acyclic, so following output pad 0 ends; the bound guards against a malformed plan.
    for (size_t steps = 0; node >= 0 && steps <= _nodes.size(); ++steps) {
        names.push_back(_nodes[node].filter);
        node = next(node);
    }
    return names;
}

std::string FilterGraphPlan::describe() const {
    std::string text;
    auto all = sources();
    // Stills come after the fed sources, so each still's branch gets its own line.
    for (int still : stills())
        all.push_back(still);
    for (size_t s = 0; s < all.size(); ++s) {
        int node = all[s];
        for (size_t steps = 0; node >= 0 && steps <= _nodes.size(); ++steps) {
            // An arrow goes before every node except the chain's first.
            if (node != all[s])
                text += " -> ";
            text += _nodes[node].filter;
            if (!_nodes[node].options.empty()) {
                text += "(";
                for (size_t i = 0; i < _nodes[node].options.size(); ++i)
                    text += (i ? ", " : "") + _nodes[node].options[i].first + "=" + _nodes[node].options[i].second;
                text += ")";
            }
            node = next(node);
        }
        text += "\n";
    }
    return text;
}

} // namespace mediacore
