/*
 * Answers the web view's requests for page files from memory. Registration puts a copy of the
 * store on the heap and gives it to WebKit, which passes it to the request callback as its data
 * and deletes it through the destroy function. The caller's store may therefore go away early, but
 * the files it views must not.
 */
#include "AssetScheme.h"
#include "PageAddress.h"

#include <string>
#include <string_view>

namespace zintorel::shell {

namespace {

void ServeAsset(WebKitURISchemeRequest* request, gpointer data)
{
    auto const* store = static_cast<AssetStore const*>(data);
    char const* path = webkit_uri_scheme_request_get_path(request);
    // A request without a path is looked up as "/", which Find turns into "/index.html".
    Asset const* asset = store->Find(path == nullptr ? "/" : path);

    static constexpr std::string_view NotFound = "Not found";
    // The 404 text has static storage, so the stream can read it in place too.
    std::string_view bytes = asset == nullptr ? NotFound : asset->bytes;
    // The bytes live as long as the program: the stream reads them in place.
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
    g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes.size()));
    if (asset == nullptr) {
        webkit_uri_scheme_response_set_status(response, 404, "Not Found");
        webkit_uri_scheme_response_set_content_type(response, "text/plain");
    } else {
        webkit_uri_scheme_response_set_status(response, 200, "OK");
        // A string_view need not end in a null character, so the C call gets a terminated copy.
        webkit_uri_scheme_response_set_content_type(response, std::string(asset->mimeType).c_str());
    }
    webkit_uri_scheme_request_finish_with_response(request, response);
}

} // namespace

void RegisterAssetScheme(WebKitWebContext* webContext, AssetStore const& assets)
{
    webkit_web_context_register_uri_scheme(webContext, PageScheme, ServeAsset, new AssetStore(assets),
        [](gpointer store) { delete static_cast<AssetStore*>(store); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(webContext);
    webkit_security_manager_register_uri_scheme_as_secure(security, PageScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, PageScheme);
}

} // namespace zintorel::shell
