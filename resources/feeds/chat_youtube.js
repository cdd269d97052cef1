// Reads new live-chat messages every 5 s and hands them to OrvelHub's chat-box server.
// Everything sent is plain text or a picture address; the application renders it.
var quorvexChat = quorvexChat || { socket: null, uuid: '', timer: null };

function quorvexDecode(text) {
    var area = document.createElement('textarea');
    area.innerHTML = text;
    return area.value;
}

// The address inside src="...", from the opening quote to the last quote before ' <word>'.
function quorvexAttribute(html, word) {
    var start = html.indexOf('src="');
    if (start < 0)
        throw new Error('no src');
    var rest = html.substring(start + 5);
    var end = rest.lastIndexOf('" ' + word);
    if (end < 0)
        throw new Error('no ' + word);
    return quorvexDecode(rest.substring(0, end));
}

function quorvexReadMessage(element) {
    var author = [];
    var photo = element.querySelector('#author-photo > img');
    if (!photo)
        throw new Error('no author photo');
    author.push({ type: 'img', payload: photo.src });
    var name = element.querySelector('#content #author-name');
    if (!name)
        throw new Error('no author name');
    author.push({ type: 'text', payload: name.textContent });
    var badges = element.querySelector('#content #chat-badges');
    if (badges && badges.innerHTML !== '')
        author.push({ type: 'img', payload: quorvexAttribute(badges.innerHTML, 'class') });

    var body = element.querySelector('#content #message');
    if (!body)
        throw new Error('no message');
    var html = body.innerHTML.replace(/[\r\n]/g, '');
    var open = html.indexOf('<paper-tooltip');
    var close = html.lastIndexOf('</paper-tooltip>');
    if (open >= 0 && close >= open)
        html = html.substring(0, open) + html.substring(close + '</paper-tooltip>'.length);
    var message = [];
    var tag = /<[^>]*>/g;
    var last = 0;
    var taken = 0;
    var match;
    while (taken < 30 && (match = tag.exec(html)) !== null) {
        var before = html.substring(last, match.index);
        if (before.length > 0)
            message.push({ type: 'text', payload: quorvexDecode(before) });
        message.push({ type: 'img', payload: quorvexAttribute(match[0], 'alt') });
        last = match.index + match[0].length;
        ++taken;
    }
    if (taken < 30) {
        var remaining = html.substring(last);
        if (remaining.length > 0 && remaining !== 'undefined')
            message.push({ type: 'text', payload: quorvexDecode(remaining) });
    }
    return { id: author, message: message };
}

function quorvexScan() {
    quorvexChat.timer = null;
    if (!quorvexChat.socket) {
        quorvexChat.timer = setTimeout(quorvexScan, 5000);
        return;
    }
    document.querySelectorAll('#items > yt-live-chat-viewer-engagement-message-renderer').forEach(function (e) {
        e.remove();
    });
    var batch = [];
    document.querySelectorAll('#items > yt-live-chat-text-message-renderer').forEach(function (element) {
        try {
            batch.push(quorvexReadMessage(element));
            element.remove();
        } catch (error) {
            console.log('error chat msg => ' + element.outerHTML + ' ' + error);
        }
    });
    if (batch.length > 0 && quorvexChat.socket.readyState === WebSocket.OPEN)
        quorvexChat.socket.send(JSON.stringify({ method: 'UpdateContent', params: { id: quorvexChat.uuid, payload: batch } }));
    quorvexChat.timer = setTimeout(quorvexScan, 5000);
}

function connectChatBox(port, uuid) {
    quorvexChat.uuid = uuid;
    if (quorvexChat.timer)
        clearTimeout(quorvexChat.timer);
    if (quorvexChat.socket)
        quorvexChat.socket.close();
    var socket = new WebSocket('ws://127.0.0.1:' + port);
    quorvexChat.socket = socket;
    socket.onopen = function () { quorvexScan(); };
    socket.onerror = function () { console.log('WEBOCKET ERROR'); };
    socket.onclose = function (event) {
        console.log('WEBOCKET CLOSED reason:' + event.reason);
        if (quorvexChat.socket === socket && quorvexChat.timer) {
            clearTimeout(quorvexChat.timer);
            quorvexChat.timer = null;
        }
    };
    socket.onmessage = function () {};
}
