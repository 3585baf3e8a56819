#pragma once

// Values that the camera stream reader reports to its owner.

// The kind of stream the camera answers with.
enum TModes : int { SINGLE_JPEG = 0, MULTI_JPEG = 1 };

// Error codes of the stream reader. 102 and 103 are never raised; 115 belongs to the camera control.
enum TCamStreamError : int {
    camErrUnauthorized = 100,    // the answer's status is 401
    camErrStartup = 101,         // the reader cannot set up its sockets layer; the thread ends
    camErrSend = 104,            // sending the request failed
    camErrTimeout = 105,         // no data within the receive time-out
    camErrWait = 106,            // waiting for data failed
    camErrAvailable = 107,       // asking how many bytes are available failed
    camErrRead = 108,            // reading failed
    camErrStatus = 109,          // no status line, or a status outside 200..299 other than 401
    camErrContentType = 110,     // the content type is not supported
    camErrNoBoundary = 111,      // a multipart answer names no (usable) boundary
    camErrNotJpeg = 112,         // a picture body does not begin with FF D8
    camErrLineEndsDropped = 113, // line ends were dropped from the end of a single picture
    camErrIncompleteJpeg = 114,  // a cut frame is not a complete JPEG
};
