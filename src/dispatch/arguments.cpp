/*
 * Parses JSON text into a tree while counting open arrays and objects, and stops at the first one
 * past the limit. The parser sends its events to BoundedBuilder, which passes them on to the
 * library's tree builder unless the depth check refuses. parse_json_bounded then turns the
 * builder's flags into a fault.
 */
#include "dispatch/arguments.hpp"

namespace corvello {

namespace {

// nlohmann's own DOM builder, with a depth count in front of it. Returning
// false from an event stops the parser at once.
class BoundedBuilder {
public:
    // With false, the library's builder records a parse error for errored() instead of throwing
    // it.
    BoundedBuilder(Json& root, std::size_t max_depth) : dom_(root, false), max_depth_(max_depth) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool key(Json::string_t& v) { return dom_.key(v); }
    // The count comes first, so a refused container never reaches the tree.
    bool start_object(std::size_t n) { return open() && dom_.start_object(n); }
    bool start_array(std::size_t n) { return open() && dom_.start_array(n); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        return dom_.parse_error(position, token, e);
    }

    bool too_deep() const { return too_deep_; }
    bool errored() const { return dom_.is_errored(); }

private:
    // With max_depth 2, "[[1]]" passes, while the third bracket of "[[[" makes the depth 3 and
    // stops the parse.
    bool open() {
        if (++depth_ > max_depth_) too_deep_ = true;
        return !too_deep_;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::size_t max_depth_;
    std::size_t depth_ = 0;
    bool too_deep_ = false;
};

}  // namespace

ParsedJson parse_json_bounded(std::string_view text, std::size_t max_depth) {
    ParsedJson out;
    BoundedBuilder builder(out.value, max_depth);
    // The last two arguments refuse text after the value and refuse comments.
    const bool parsed = Json::sax_parse(text, &builder, Json::input_format_t::json, true, false);
    // Tested first because a parse stopped for depth also returns false and would pass for bad
    // JSON.
    if (builder.too_deep()) out.fault = ParsedJson::Fault::too_deep;
    else if (!parsed || builder.errored()) out.fault = ParsedJson::Fault::not_json;
    // Drops the half-built tree, so a caller can't mistake part of the input for the whole.
    if (!out.ok()) out.value = Json(Json::value_t::discarded);
    return out;
}

}  // namespace corvello
