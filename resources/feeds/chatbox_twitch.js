// Reads new Twitch chat lines every 5 s and hands them to OrvelHub's chat-box server.
// Lines are marked as read, not removed. Everything sent is plain text or a picture address.
var quorvexTwitch = quorvexTwitch || { socket: null, uuid: '', timer: null, batch: [] };

function quorvexClass(element) {
    return element.getAttribute('class') || '';
}

function quorvexSelector(element) {
    return element.getAttribute('data-test-selector') || '';
}

function quorvexLineParts(element, author, message) {
    var cls = quorvexClass(element);
    var selector = quorvexSelector(element);
    if (cls.indexOf('chat-line__timestamp') >= 0) {
        author.push({ type: 'text', payload: element.textContent, class: cls });
    } else if (cls.indexOf('chat-line__username-container') >= 0) {
        var first = element.querySelector(':scope > span');
        if (first)
            first.querySelectorAll('img.chat-badge').forEach(function (badge) {
                author.push({ type: 'img', payload: badge.src });
            });
        var name = element.querySelector('.chat-line__username');
        var nameSpan = name ? name.querySelector('span') : null;
        if (nameSpan)
            nameSpan.querySelectorAll('span').forEach(function (span) {
                author.push({ type: 'text', payload: span.textContent, class: quorvexClass(span) });
            });
    } else if (selector === 'chat-message-separator') {
        message.push({ type: 'text', payload: element.textContent, class: selector });
    } else if (cls.indexOf('chat-line__message-body--highlighted') >= 0) {
        var fragment = element.querySelector('.text-fragment');
        message.push({ type: 'text', payload: fragment ? fragment.textContent : '', class: cls });
    } else if (selector.indexOf('chat-line-message-body') >= 0) {
        element.querySelectorAll('*').forEach(function (part) {
            var partClass = quorvexClass(part);
            if (partClass.indexOf('chat-image') >= 0 && partClass.indexOf('chat-line__message--emote') >= 0)
                message.push({ type: 'img', payload: part.src });
            else if (partClass.indexOf('mention-fragment') >= 0 || partClass.indexOf('text-fragment') >= 0
                || partClass.indexOf('link-fragment') >= 0)
                message.push({ type: 'text', payload: part.textContent, class: partClass });
        });
    } else {
        message.push({ type: 'text', payload: element.textContent, html: element.innerHTML, class: cls });
    }
}

function quorvexReplyParts(element, author, message) {
    var cls = quorvexClass(element);
    if (cls.indexOf('tw-svg') >= 0) {
        author.push({ type: 'svg', class: cls, html: element.innerHTML, payload: element.textContent });
    } else if (cls.indexOf('tw-overflow-hidden') >= 0) {
        var mentioned = element.querySelectorAll('[class*="reply-line--mentioned"]');
        var name = mentioned.length ? mentioned[mentioned.length - 1].textContent : '';
        var text = element.textContent;
        var at = name ? text.indexOf(name) : -1;
        if (at < 0) {
            author.push({ type: 'text', payload: text, class: cls });
        } else {
            author.push({ type: 'text', payload: text.substring(0, at) + name, class: cls });
            message.push({ type: 'text', payload: text.substring(at + name.length), class: cls });
        }
    } else {
        author.push({ type: 'text', payload: element.textContent, html: element.innerHTML, class: cls });
    }
}

function quorvexReadLine(child) {
    if (child.querySelector('figure')) {
        var replyAuthor = [];
        var replyMessage = [];
        child.querySelectorAll('.tw-c-text-alt-2.tw-flex').forEach(function (box) {
            Array.prototype.forEach.call(box.children, function (element) {
                try {
                    quorvexReplyParts(element, replyAuthor, replyMessage);
                } catch (error) {
                    replyMessage.push({ type: 'text', payload: element.textContent, class: quorvexClass(element) });
                }
            });
        });
        quorvexTwitch.batch.push({ id: replyAuthor, message: replyMessage });
    }
    var author = [];
    var message = [];
    var count = 0;
    child.querySelectorAll('.chat-line__no-background').forEach(function (box) {
        Array.prototype.forEach.call(box.children, function (element) {
            ++count;
            try {
                quorvexLineParts(element, author, message);
            } catch (error) {
                message.push({ type: 'text', payload: element.textContent, class: quorvexClass(element) });
            }
        });
    });
    if (count > 0)
        quorvexTwitch.batch.push({ id: author, message: message });
}

function quorvexScanTwitch() {
    quorvexTwitch.timer = null;
    var container = document.querySelector('.chat-scrollable-area__message-container');
    if (container) {
        Array.prototype.forEach.call(container.children, function (child) {
            var cls = quorvexClass(child);
            if (cls.indexOf('quorvex-already-read') >= 0) {
                quorvexTwitch.batch = [];
                return;
            }
            if (cls.indexOf('chat-line__message') >= 0 || cls.indexOf('user-notice-line') >= 0) {
                child.setAttribute('class', cls + ' quorvex-already-read');
                quorvexReadLine(child);
            }
        });
    }
    if (quorvexTwitch.batch.length > 0) {
        console.log(JSON.stringify(quorvexTwitch.batch).substring(0, 512));
        if (quorvexTwitch.socket && quorvexTwitch.socket.readyState === WebSocket.OPEN) {
            quorvexTwitch.socket.send(JSON.stringify(
                { method: 'UpdateContent', params: { id: quorvexTwitch.uuid, payload: quorvexTwitch.batch } }));
            quorvexTwitch.batch = [];
        }
    }
    quorvexTwitch.timer = setTimeout(quorvexScanTwitch, 5000);
}

function connectChatBox(port, uuid) {
    quorvexTwitch.uuid = uuid;
    if (quorvexTwitch.timer)
        clearTimeout(quorvexTwitch.timer);
    if (quorvexTwitch.socket)
        quorvexTwitch.socket.close();
    var socket = new WebSocket('ws://127.0.0.1:' + port);
    quorvexTwitch.socket = socket;
    socket.onopen = function () { quorvexScanTwitch(); };
    socket.onerror = function () { console.log('WEBOCKET ERROR'); };
    socket.onclose = function (event) { console.log('WEBOCKET CLOSED reason:' + event.reason); };
    socket.onmessage = function () {};
}
