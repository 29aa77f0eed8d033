// Programs built without an HTTP client: every request says so, and nothing is sent.
#include "os/os.h"

namespace arcwing {

HttpResponse httpRequest(const HttpRequest& request) {
    HttpResponse response;
    response.problem = "this build of the game has no HTTP client (" + request.url + ")";
    return response;
}

}  // namespace arcwing
